import { describe, expect, it } from 'vitest';
import { makeImportCandidate, readImportCandidates, readImportFile } from './importCandidates';

const exportRecord = (name: string, extra: Record<string, unknown> = {}) => ({ name, version: '1.21.4', loader: 'Fabric', ram: 8, ...extra });

describe('import candidates', () => {
  it('reads the page export: at most 100 records, bad ones skipped, RAM defaulted', () => {
    const instances = Array.from({ length: 150 }, (_, i) => exportRecord(`P${i}`));
    instances[0] = exportRecord('   ');
    instances[1] = exportRecord('x'.repeat(49));
    instances[2] = exportRecord('Big', { ram: 32 });
    instances[3] = exportRecord('Text', { ram: '8' });
    const found = readImportCandidates({ instances });
    expect(found).toHaveLength(98);
    expect(found[0]).toEqual({ name: 'Big', version: '1.21.4', loader: 'Fabric', ram: 4 });
    expect(found[1].ram).toBe(4);
    expect(found[2].ram).toBe(8);
    expect(found.at(-1)?.name).toBe('P99');
  });

  it('reads mmc-pack.json only with one game and at most one loader component', () => {
    const game = { uid: 'net.minecraft', version: '1.20.1' };
    expect(readImportCandidates({ components: [game, { uid: 'org.quiltmc.quilt-loader' }] })).toEqual([
      { name: 'Prism / MultiMC', version: '1.20.1', loader: 'Quilt', ram: 4 },
    ]);
    expect(readImportCandidates({ components: [game] })[0].loader).toBe('Vanilla');
    expect(readImportCandidates({ components: [game, { uid: 'net.fabricmc.fabric-loader' }, { uid: 'org.quiltmc.quilt-loader' }] })).toEqual([]);
    expect(readImportCandidates({ components: [{ uid: 'org.quiltmc.quilt-loader' }] })).toEqual([]);
    expect(readImportCandidates({ components: Array(65).fill(game) })).toEqual([]);
  });

  it('reads launcher_profiles.json releases only', () => {
    const profiles = {
      a: { name: 'Release', lastVersionId: '1.20.1' },
      b: { name: 'Snapshot', lastVersionId: '24w14a' },
      c: { name: 'Pre', lastVersionId: '1.21-pre1' },
      d: { name: 'Custom', lastVersionId: 'fabric-loader-0.16-1.21' },
    };
    expect(readImportCandidates({ profiles })).toEqual([{ name: 'Release', version: '1.20.1', loader: 'Vanilla', ram: 4 }]);
    expect(readImportCandidates({ profiles: [] })).toEqual([]);
    expect(readImportCandidates([{ instances: [] }])).toEqual([]);
  });

  it('checks every field of a candidate', () => {
    expect(makeImportCandidate(' A ', '1.21', 'NeoForge', 2)).toEqual({ name: 'A', version: '1.21', loader: 'NeoForge', ram: 2 });
    expect(makeImportCandidate('A\u0007', '1.21', 'Vanilla', 2)).toBeNull();
    expect(makeImportCandidate('A', '.1.21', 'Vanilla', 2)).toBeNull();
    expect(makeImportCandidate('A', '1.21 ', 'Vanilla', 2)).toBeNull();
    expect(makeImportCandidate('A', '1.21', 'vanilla', 2)).toBeNull();
    expect(makeImportCandidate('A', '1.21', 'Vanilla', 4.5)?.ram).toBe(4);
  });
});

describe('import files', () => {
  const file = (text: string) => new Blob([text], { type: 'application/json' });

  it('refuses a file over 1 MiB without reading it, and text that is not JSON', async () => {
    const big = new Blob([new Uint8Array(1_048_577)]);
    expect(await readImportFile(big)).toBe('Nieprawidłowy plik JSON lub przekroczony limit 1 MiB.');
    expect(await readImportFile(file('{'))).toBe('Nieprawidłowy plik JSON lub przekroczony limit 1 MiB.');
  });

  it('offers only the three loaders', async () => {
    expect(await readImportFile(file(JSON.stringify({ instances: [exportRecord('F', { loader: 'Forge' })] })))).toBe(
      'Brak obsługiwanych profili w tym pliku.',
    );
    expect(await readImportFile(file(JSON.stringify({ instances: [exportRecord('F', { loader: 'Forge' }), exportRecord('Q', { loader: 'Quilt' })] })))).toEqual([
      { name: 'Q', version: '1.21.4', loader: 'Quilt', ram: 8 },
    ]);
  });
});
