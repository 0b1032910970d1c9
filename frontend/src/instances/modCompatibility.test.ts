import { describe, expect, it } from 'vitest';
import { analyseModReport, parseNumericVersion, versionInRange, type ModMetadata, type ModMetadataReport } from './modCompatibility';

function mod(file: string, patch: Partial<ModMetadata> = {}): ModMetadata {
  return {
    file,
    loaders: ['Fabric'],
    id: null,
    version: null,
    provides: [],
    required: [],
    breaks: [],
    minecraft: null,
    nested: false,
    unreadable: false,
    name: null,
    requirements: {},
    nestedIncomplete: false,
    ...patch,
  };
}

const report = (mods: ModMetadata[], skipped = 0): ModMetadataReport => ({ mods, skipped });
const kinds = (hints: { file: string; kind: string; detail: string }[]) => hints.map((h) => `${h.file} ${h.kind} ${h.detail}`.trim());

describe('numeric versions', () => {
  it.each([
    ['1.21.4', [1, 21, 4]],
    ['0', [0]],
    ['1.2.3.4.5.6', [1, 2, 3, 4, 5, 6]],
    ['1.2.3.4.5.6.7', null],
    ['123456789', null],
    ['1.21-pre1', null],
    ['24w14a', null],
    ['', null],
    ['1..2', null],
  ] as const)('%s reads as %j', (text, expected) => {
    expect(parseNumericVersion(text)).toEqual(expected);
  });
});

describe('version ranges', () => {
  const thirteen = Array.from({ length: 13 }, () => '>=1').join(' ');
  const thirteenParts = Array.from({ length: 13 }, () => '1.21').join(' || ');
  it.each([
    ['1.21.1', '>=1.21 <1.22', true],
    ['1.22', '>=1.21 <1.22', false],
    ['1.21', '1.21.x', true],
    ['1.21.4', '1.21.*', true],
    ['1.20.4', '1.21.x', false],
    ['1.21', '1.21.1.x', false],
    ['1.21', '~1.21', 'undecided'],
    ['1.21', thirteen, 'undecided'],
    ['1.21', thirteenParts, 'undecided'],
    ['24w14a', '>=1.20', 'undecided'],
    ['24w14a', '*', true],
    ['24w14a', '1.20 || *', true],
    ['1.20.1', '1.20.1', true],
    ['1.20', '=1.20.0', true],
    ['1.20.1', '1.19.x || 1.20.x', true],
    ['1.18.2', '1.19.x || 1.20.x', false],
    ['1.18.2', '1.19.x || ~1.20', 'undecided'],
    ['1.20.1', '1.20.x ||', 'undecided'],
    ['1.20.1', '   ', 'undecided'],
    ['1.20.1', '>=1.20 123456789.1', 'undecided'],
    ['1.20.1', '<1.20 123456789.1', false],
    ['0.15.11', '>=0.15.0', true],
    ['0.14.25', '>=0.15.0', false],
  ] as const)('%s against "%s" is %s', (version, range, expected) => {
    expect(versionInRange(version, range)).toBe(expected);
  });
});

describe('compatibility hints', () => {
  const api = mod('fabric-api.jar', { id: 'fabric-api', version: '0.100.1+1.21', name: 'Fabric API', required: ['fabricloader'] });
  const sodium = mod('sodium.jar', {
    id: 'sodium',
    version: '0.5.11+mc1.21',
    required: ['fabric-api', 'fabricloader', 'minecraft'],
    requirements: { fabricloader: ['>=0.15.0'], minecraft: ['1.21.x'] },
  });

  it.each([
    ['a clean Fabric set', 'Fabric', '1.21.1', report([api, sodium]), []],
    ['a missing Fabric API', 'Fabric', '1.21.1', report([sodium]), ['sodium.jar missing fabric-api']],
    ['no missing hint while a mod was skipped', 'Fabric', '1.21.1', report([sodium], 1), []],
    [
      'no missing hint next to an unreadable jar',
      'Fabric',
      '1.21.1',
      report([sodium, mod('broken.jar', { loaders: [], unreadable: true })]),
      ['broken.jar unknown'],
    ],
    ['a mod for another game version', 'Fabric', '1.20.4', report([api, sodium]), ['sodium.jar minecraft 1.21.x']],
    [
      'a plain declared game version',
      'Fabric',
      '1.21.1',
      report([mod('old.jar', { id: 'old', minecraft: '1.20.1' }), mod('fine.jar', { id: 'fine', minecraft: '1.21.1' }), mod('odd.jar', { id: 'odd', minecraft: '>=1.20' })]),
      ['old.jar minecraft 1.20.1'],
    ],
    ['a Fabric mod in a Quilt instance', 'Quilt', '1.21.1', report([api]), ['fabric-api.jar unknown Fabric']],
    ['a Forge mod in a NeoForge instance', 'NeoForge', '1.21.1', report([mod('jei.jar', { loaders: ['Forge'], id: 'jei' })]), ['jei.jar unknown Forge']],
    [
      'a Forge mod in a Fabric instance',
      'Fabric',
      '1.21.1',
      report([mod('create.jar', { loaders: ['Forge', 'NeoForge'], id: 'create' })]),
      ['create.jar loader Forge / NeoForge'],
    ],
    [
      'two top-level jars with one id',
      'Fabric',
      '1.21.1',
      report([mod('lithium-a.jar', { id: 'lithium' }), mod('lithium-b.jar', { id: 'lithium' })]),
      ['lithium-a.jar duplicate lithium', 'lithium-b.jar duplicate lithium'],
    ],
    [
      'one id nested twice in one jar',
      'Fabric',
      '1.21.1',
      report([mod('bundle.jar', { id: 'bundle', nested: true, nestedMods: [mod('bundle.jar', { id: 'cloth' }), mod('bundle.jar', { id: 'cloth' })] })]),
      [],
    ],
    [
      'a declared incompatibility with an installed mod',
      'Fabric',
      '1.21.1',
      report([mod('optifabric.jar', { id: 'optifabric', breaks: ['sodium', 'absent', 'optifabric'] }), sodium, api]),
      ['optifabric.jar breaks sodium'],
    ],
    [
      'a dependency in a version outside its ranges',
      'Fabric',
      '1.21.1',
      report([
        api,
        mod('addon.jar', { id: 'addon', required: ['fabric-api', 'sodium'], requirements: { sodium: ['>=0.6', '0.7.x'] } }),
        { ...sodium, version: '0.5.11' },
      ]),
      ['addon.jar version sodium · >=0.6 / 0.7.x'],
    ],
    [
      'a version beyond the numeric rules gives no version hint',
      'Fabric',
      '1.21.1',
      report([api, mod('addon.jar', { id: 'addon', required: ['fabric-api', 'sodium'], requirements: { sodium: ['>=0.6'] } }), sodium]),
      [],
    ],
    [
      'a provided id counts as installed',
      'Fabric',
      '1.21.1',
      report([mod('qfapi.jar', { id: 'qfapi', provides: ['fabric-api'] }), mod('needs.jar', { id: 'needs', required: ['fabric-api'] })]),
      [],
    ],
    [
      'nested jars listed but not reported make it incomplete',
      'Fabric',
      '1.21.1',
      report([mod('outer.jar', { id: 'outer', nested: true, required: ['inner'] })]),
      [],
    ],
  ] as const)('%s', (_name, loader, game, input, expected) => {
    expect(kinds(analyseModReport(input as ModMetadataReport, loader, game))).toEqual(expected);
  });

  it('reads nested jars three levels down and no deeper', () => {
    const level = (depth: number): ModMetadata =>
      mod('deep.jar', { id: `level${depth}`, nested: depth < 5, nestedMods: depth < 5 ? [level(depth + 1)] : [], required: [`dep${depth}`] });
    const hints = analyseModReport(report([level(0)]), 'Fabric', '1.21.1');
    expect(hints.map((h) => h.detail)).toEqual(['dep0', 'dep1', 'dep2', 'dep3']);
  });

  it('takes at most 192 records and gives at most 512 hints', () => {
    const many = Array.from({ length: 300 }, (_, i) => mod(`m${i}.jar`, { id: `m${i}`, required: ['a', 'b', 'c'] }));
    const hints = analyseModReport(report(many), 'Fabric', '1.21.1');
    expect(hints).toHaveLength(512);
    const records = analyseModReport(report(many.map((m) => ({ ...m, required: ['a'] }))), 'Fabric', '1.21.1');
    expect(records).toHaveLength(192);
    expect(records.at(-1)!.file).toBe('m191.jar');
  });
});
