import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import { ModCompatibilityCheck } from './ModCompatibilityCheck';
import type { ModMetadata, ModMetadataReport } from './modCompatibility';

let mounted: Mounted | undefined;
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
});

function mod(file: string, patch: Partial<ModMetadata> = {}): ModMetadata {
  return {
    file, loaders: ['Fabric'], id: null, version: null, provides: [], required: [], breaks: [], minecraft: null,
    nested: false, unreadable: false, name: null, requirements: {}, nestedIncomplete: false, ...patch,
  };
}

const profile = { id: 'survival', loader: 'Fabric', version: '1.21.1' };

function show(answer: () => Promise<unknown>, findFabricApi = vi.fn()) {
  const invoke = vi.fn((_cmd: string, _args?: Record<string, unknown>) => answer()) as never;
  mounted = mount(<ModCompatibilityCheck profile={profile} findFabricApi={findFabricApi} invoke={invoke} />);
  const button = () => [...mounted!.container.querySelectorAll('button')].find((b) => b.textContent === 'Sprawdź mody' || b.textContent === 'Sprawdzanie…')!;
  return { invoke: invoke as unknown as ReturnType<typeof vi.fn>, button, text: () => mounted!.container.textContent ?? '' };
}

describe('mod compatibility card', () => {
  it('inspects the instance once at a time and lists the records and hints', async () => {
    let resolve: (value: ModMetadataReport) => void = () => undefined;
    const card = show(() => new Promise((r) => (resolve = r)));
    act(() => card.button().click());
    act(() => card.button().click());
    expect(card.invoke).toHaveBeenCalledTimes(1);
    expect(card.invoke).toHaveBeenCalledWith('nolt_inspect_mod_metadata', { id: 'survival' });
    expect(card.button().textContent).toBe('Sprawdzanie…');
    expect(card.button().disabled).toBe(true);
    await act(async () =>
      resolve({
        mods: [
          mod('sodium.jar', { id: 'sodium', name: 'Sodium', version: '0.5.11', required: ['fabric-api'] }),
          mod('jei.jar', { loaders: ['Forge'], id: 'jei' }),
          mod('mystery.jar', { loaders: [] }),
        ],
        skipped: 0,
      }),
    );
    expect(card.button().disabled).toBe(false);
    expect(mounted!.container.querySelector('.compat-counts')!.textContent).toBe('Sprawdzone pliki: 3 · Pominięte: 0 Wskazówki: 3');
    const rows = [...mounted!.container.querySelectorAll('.compat-mod')].map((row) => row.textContent);
    expect(rows).toEqual(['Sodium0.5.11 · Fabric · sodium.jar', 'jei— · Forge · jei.jar', 'mystery.jar— · — · mystery.jar']);
    const hints = [...mounted!.container.querySelectorAll('.compat-result li')].map((row) => row.textContent);
    expect(hints).toEqual([
      'sodium.jarMożliwa brakująca zależność · fabric-api!',
      'jei.jarMożliwy niewłaściwy modloader · Forge!',
      'mystery.jarNie rozpoznano metadanych!',
    ]);
  });

  it('offers to find Fabric API when a Fabric instance lacks it', async () => {
    const findFabricApi = vi.fn();
    const card = show(() => Promise.resolve({ mods: [mod('sodium.jar', { id: 'sodium', required: ['fabric-api'] })], skipped: 0 }), findFabricApi);
    act(() => card.button().click());
    await settle();
    expect(card.text()).toContain('Brakuje Fabric API. Sprawdź zgodne wydanie w katalogu i potwierdź instalację.');
    act(() => [...mounted!.container.querySelectorAll('button')].find((b) => b.textContent === 'Znajdź Fabric API')!.click());
    expect(findFabricApi).toHaveBeenCalledOnce();
  });

  it('says when nothing stands out', async () => {
    const card = show(() => Promise.resolve({ mods: [mod('a.jar', { id: 'a' })], skipped: 0 }));
    act(() => card.button().click());
    await settle();
    expect(card.text()).toContain('Nie znaleziono oczywistych problemów w sprawdzonych metadanych.');
    expect(mounted!.container.querySelector('.compat-result')).toBeNull();
  });

  it('shows a failed inspection as an alert and computes no hints', async () => {
    const card = show(() => Promise.reject('Najpierw przygotuj katalog instancji.'));
    act(() => card.button().click());
    await settle();
    expect(mounted!.container.querySelector('[role="alert"]')!.textContent).toBe('Najpierw przygotuj katalog instancji.');
    expect(mounted!.container.querySelector('.compat-counts')).toBeNull();
  });
});
