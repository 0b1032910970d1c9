import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeCore } from '../testing/fakeCore';
import { mount, typeInto, type Mounted } from '../testing/render';
import { ModpackBrowser } from './ModpackBrowser';
import type { SearchHit } from './modrinthRecords';
import { isEligiblePackVersion, newInstanceId, proposedInstanceName, type PackPlan, type PackProgress, type PackVersion } from './packRecords';

function hit(projectId: string, title: string, patch: Partial<SearchHit> = {}): SearchHit {
  return {
    projectId,
    title,
    author: 'maker',
    description: `About ${title}`,
    downloads: 45_000,
    follows: 10,
    iconUrl: null,
    categories: ['technology'],
    loaders: ['fabric', 'quilt', 'forge', 'neoforge'],
    gameVersions: ['1.20.1', '1.21', '1.21.1'],
    updated: '2024-09-01T10:00:00Z',
    localState: null,
    ...patch,
  };
}

function version(id: string, patch: Partial<PackVersion> = {}): PackVersion {
  return { id, number: `v-${id}`, name: `Name ${id}`, bytes: 1_572_864, gameVersions: ['1.21.1'], loaders: ['fabric'], published: '2024-08-01T00:00:00Z', ...patch };
}

const plan: PackPlan = {
  name: 'Test Pack',
  game: '1.21.1',
  fabricVersion: '0.16.14',
  archiveSha: 'a'.repeat(128),
  required: 3,
  overrides: 2,
  skippedOptional: 1,
  skippedServer: 1,
  downloadBytes: 3_250_000,
  overrideBytes: 40,
  files: ['config/test.toml', 'mods/alpha.jar', 'mods/beta.jar', 'options.txt', 'resourcepacks/look.zip'],
};

const result = {
  profile: { id: 'new-id', name: 'Test Pack', version: '1.21.1', loader: 'Fabric', ram: 6 },
  fabricVersion: '0.16.14',
  files: 5,
};

const pageOf = (hits: SearchHit[], total = hits.length, offset = 0) => ({ hits, total, offset, limit: 18 });

let mounted: Mounted | undefined;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = () => document.body.textContent ?? '';
const buttons = (name: string) =>
  [...document.body.querySelectorAll('button')].filter((button) => button.textContent === name || button.getAttribute('aria-label') === name);
const button = (name: string) => buttons(name)[0] as HTMLButtonElement | undefined;
const click = (element: Element | undefined) =>
  act(async () => {
    (element as HTMLElement).click();
  });
const choose = (select: HTMLSelectElement, value: string) =>
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });

interface Options {
  releases?: string[] | null;
  names?: string[];
  loadCatalog?: () => void;
  onInstalled?: (value: typeof result) => void;
}

function browse(fake: ReturnType<typeof fakeCore>, { releases = ['1.21.1', '1.21', '1.20.1'], names = [], loadCatalog = vi.fn(), onInstalled = vi.fn() }: Options = {}) {
  mounted = mount(
    <ModpackBrowser
      releases={releases}
      catalogLoading={false}
      loadCatalog={loadCatalog}
      instanceNames={names}
      defaultRam={6}
      onInstalled={onInstalled}
      invoke={fake.invoke}
    />,
  );
}

describe('modpack rules', () => {
  it('lets only Fabric versions for a 1.21.x release be prepared', () => {
    const cases: [Partial<PackVersion>, boolean][] = [
      [{ loaders: ['fabric'], gameVersions: ['1.21.1'] }, true],
      [{ loaders: ['quilt', 'fabric'], gameVersions: ['1.20.1', '1.21'] }, true],
      [{ loaders: ['fabric'], gameVersions: ['1.21.100'] }, true],
      [{ loaders: ['fabric'], gameVersions: ['1.20.1'] }, false],
      [{ loaders: ['quilt'], gameVersions: ['1.21.1'] }, false],
      [{ loaders: ['fabric'], gameVersions: ['1.21.1-rc1', '1.21.1000', '1.211'] }, false],
      [{ loaders: ['Fabric'], gameVersions: ['1.21'] }, false],
    ];
    for (const [patch, eligible] of cases) expect(isEligiblePackVersion(version('X', patch)), JSON.stringify(patch)).toBe(eligible);
  });

  it('proposes the plan name cut to 44 characters, then the first 40 with " 2", " 3"', () => {
    const fifty = 'Ż'.repeat(20) + 'abcdefghij'.repeat(3);
    expect(fifty).toHaveLength(50);
    expect(proposedInstanceName(fifty, [])).toBe(fifty.slice(0, 44));
    expect(proposedInstanceName(fifty, [fifty.slice(0, 44).toUpperCase()])).toBe(fifty.slice(0, 40) + ' 2');
    expect(proposedInstanceName(fifty, [fifty.slice(0, 44), fifty.slice(0, 40) + ' 2'])).toBe(fifty.slice(0, 40) + ' 3');
    expect(proposedInstanceName('Pack', ['pack', 'PACK 2'])).toBe('Pack 3');
    // UTF-16 code units: a character outside the BMP counts twice.
    expect(proposedInstanceName('😀'.repeat(30), [])).toHaveLength(44);
  });

  it('makes a random UUID, or a base-36 time and random digits without one', () => {
    expect(newInstanceId(Math.random, { randomUUID: () => '123e4567-e89b-42d3-a456-426614174000' } as unknown as Crypto)).toBe(
      '123e4567-e89b-42d3-a456-426614174000',
    );
    expect(newInstanceId(() => 0.5, {})).toMatch(/^[0-9a-z]+-i{10}$/);
  });
});

describe('modpack search', () => {
  it('searches Fabric packs with the game-version filter, the offset reset on every change', async () => {
    const fake = fakeCore({ nolt_pack_search: (args) => pageOf([hit('PACKPRJ1', 'Create Pack'), hit('PACKPRJ2', 'Other')], 400, args.offset as number) });
    browse(fake);
    expect(document.querySelectorAll('.mod-market-skeleton')).toHaveLength(5);
    await advance(350);
    expect(fake.of('nolt_pack_search').map((call) => call.args)).toEqual([{ query: '', offset: 0, sort: 'downloads', game: '', loader: 'fabric' }]);
    expect(document.querySelector('.mod-results-head')!.textContent).toBe('Paczki modów400 projektów');
    const row = document.querySelector('.mod-market-row')!;
    expect([...row.querySelectorAll('.mod-market-tags .tag')].map((tag) => tag.textContent)).toEqual(['Fabric', 'Quilt', 'Forge', '3 wersji gry']);

    await click(button('Następna ›'));
    await advance(350);
    expect(fake.calls.at(-1)!.args).toMatchObject({ offset: 18 });
    await choose(document.querySelector('.pack-filters label:nth-of-type(2) select') as HTMLSelectElement, '1.21.1');
    await advance(350);
    expect(fake.calls.at(-1)!.args).toEqual({ query: '', offset: 0, sort: 'downloads', game: '1.21.1', loader: 'fabric' });
    expect([...document.querySelector('.mod-market-row')!.querySelectorAll('.tag')].map((tag) => tag.textContent)).toEqual([
      'MC 1.21.1',
      'Fabric',
      'Quilt',
      'Forge',
    ]);

    typeInto(document.querySelector('input[type="search"]') as HTMLInputElement, 'create');
    await advance(350);
    expect(fake.calls.at(-1)!.args).toEqual({ query: 'create', offset: 0, sort: 'relevance', game: '1.21.1', loader: 'fabric' });
    expect(document.querySelector('.mod-results-head h3')!.textContent).toBe('Wyniki dla „create”');
  });

  it('offers the version list download without a catalog and shows search errors with a retry', async () => {
    let fail = true;
    const fake = fakeCore({
      nolt_pack_search: () => {
        if (fail) throw 'Nieprawidłowy filtr paczek.';
        return pageOf([]);
      },
    });
    const loadCatalog = vi.fn();
    browse(fake, { releases: null, loadCatalog });
    await click(button('Pobierz listę wersji'));
    expect(loadCatalog).toHaveBeenCalledTimes(1);
    await advance(350);
    expect(text()).toContain('Nieprawidłowy filtr paczek.');
    fail = false;
    await click(button('Ponów'));
    await advance(350);
    expect(text()).toContain('Brak pasujących paczek.');
  });
});

describe('modpack details and install', () => {
  const versions = [
    version('NEWVER01', { gameVersions: ['1.21', '1.21.1', '1.21.2', '1.21.3', '1.21.4', '1.21.5', '1.21.6', '1.21.7', '1.21.8', '1.21.9', '1.21.10', '1.21.11', '1.21.12', '1.21.13'] }),
    version('OLD12001', { gameVersions: ['1.20.1'] }),
    version('QUILT001', { loaders: ['quilt'] }),
  ];

  async function openDetails(fake: ReturnType<typeof fakeCore>, options: Options = {}) {
    browse(fake, options);
    await advance(350);
    await click(button('Szczegóły paczki Create Pack'));
    await advance(0);
  }

  const searchAnswer = () => pageOf([hit('PACKPRJ1', 'Create Pack')]);

  it('lists the stable versions and lets only the eligible ones be prepared', async () => {
    const fake = fakeCore({ nolt_pack_search: searchAnswer, nolt_pack_versions: () => versions });
    await openDetails(fake);
    expect(fake.of('nolt_pack_versions').map((call) => call.args)).toEqual([{ projectId: 'PACKPRJ1', game: '', loader: 'fabric' }]);
    const rows = [...document.querySelectorAll('.pack-release-row')];
    expect(rows).toHaveLength(3);
    expect(rows[0].textContent).toContain('1,5 MiB (archiwum)');
    expect(rows[0].textContent).toContain('1.21.11+2');
    expect(rows.map((row) => row.querySelector('button')?.textContent ?? null)).toEqual(['Przygotuj', null, null]);
    expect(document.querySelector('[role="dialog"]')!.getAttribute('aria-label')).toBe('Szczegóły paczki Create Pack');
    expect(text()).toContain('Wybierz zgodne wydanie');
  });

  it('plans, proposes a free name and installs with progress polled every 500 ms', async () => {
    const install = deferred<typeof result>();
    const progress: PackProgress[] = [
      { state: 'error', done: 0, total: 0, verifiedBytes: 0, message: 'Stara' },
      { state: 'running', done: 0, total: 5, verifiedBytes: 0, message: 'Pobieranie wymaganych plików paczki…' },
      { state: 'running', done: 3, total: 5, verifiedBytes: 3_250_000, message: 'Pobieranie wymaganych plików paczki…' },
    ];
    let reads = 0;
    const fake = fakeCore({
      nolt_pack_search: searchAnswer,
      nolt_pack_versions: () => versions,
      nolt_pack_plan: () => plan,
      nolt_pack_install: () => install.promise,
      nolt_pack_progress: () => progress[Math.min(reads++, progress.length - 1)],
    });
    const onInstalled = vi.fn();
    await openDetails(fake, { names: ['test pack'], onInstalled });
    await click(button('Przygotuj'));
    await advance(0);
    expect(fake.of('nolt_pack_plan').map((call) => call.args)).toEqual([{ projectId: 'PACKPRJ1', versionId: 'NEWVER01' }]);
    const box = document.querySelector('.pack-plan')!;
    expect(box.textContent).toContain('Plan nowej instancji 5 plików');
    expect(box.textContent).toContain('3,1 MiB do pobrania · 2 plików konfiguracji.');
    expect(box.textContent).toContain('Pominięto: 1 opcjonalnych, 1 tylko serwerowych.');
    expect([...box.querySelectorAll('.tag')].map((tag) => tag.textContent)).toEqual(['MC 1.21.1', 'Fabric 0.16.14']);
    const nameField = box.querySelector('input') as HTMLInputElement;
    expect(nameField.value).toBe('Test Pack 2');
    expect(text()).toContain('Nowa instancja · bez nadpisywania');

    await click(button('Przygotuj paczkę'));
    await advance(0);
    const [call] = fake.of('nolt_pack_install');
    expect(call.args).toMatchObject({ projectId: 'PACKPRJ1', versionId: 'NEWVER01', archiveSha: plan.archiveSha, name: 'Test Pack 2', ram: 6 });
    expect(call.args.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    // Read at once: an answer that is not "running" is not shown.
    expect(fake.of('nolt_pack_progress')).toHaveLength(1);
    expect(document.querySelector('.pack-progress')!.textContent).toBe('Weryfikowanie archiwum…0 / 0 plików');
    expect(button('Pobieranie…')!.disabled).toBe(true);
    expect(button('Zamknij szczegóły')!.disabled).toBe(true);
    await advance(499);
    expect(fake.of('nolt_pack_progress')).toHaveLength(1);
    await advance(1);
    expect(fake.of('nolt_pack_progress')).toHaveLength(2);
    expect(document.querySelector('.pack-progress')!.textContent).toBe('Pobieranie wymaganych plików paczki…0 / 5 plików');
    await advance(500);
    expect(document.querySelector('.pack-progress progress')!.getAttribute('value')).toBe('3');
    // Escape does nothing while the install runs.
    act(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();

    await act(async () => install.resolve(result));
    expect(onInstalled).toHaveBeenCalledWith(result);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    const polls = fake.of('nolt_pack_progress').length;
    await advance(2000);
    expect(fake.of('nolt_pack_progress')).toHaveLength(polls);
  });

  it('never overlaps two progress reads', async () => {
    const slow = deferred<PackProgress>();
    const fake = fakeCore({
      nolt_pack_search: searchAnswer,
      nolt_pack_versions: () => versions,
      nolt_pack_plan: () => plan,
      nolt_pack_install: () => new Promise(() => undefined),
      nolt_pack_progress: () => slow.promise,
    });
    await openDetails(fake);
    await click(button('Przygotuj'));
    await advance(0);
    await click(button('Przygotuj paczkę'));
    await advance(3000);
    expect(fake.of('nolt_pack_progress')).toHaveLength(1);
    await act(async () => slow.resolve({ state: 'running', done: 1, total: 5, verifiedBytes: 1, message: 'Pobieranie wymaganych plików paczki…' }));
    await advance(500);
    expect(fake.of('nolt_pack_progress')).toHaveLength(2);
  });

  it('refuses a name taken in another letter case, and cancels with the native text', async () => {
    const install = deferred<typeof result>();
    const fake = fakeCore({
      nolt_pack_search: searchAnswer,
      nolt_pack_versions: () => versions,
      nolt_pack_plan: () => plan,
      nolt_pack_install: () => install.promise,
      nolt_pack_progress: () => ({ state: 'running', done: 1, total: 5, verifiedBytes: 10, message: 'Pobieranie wymaganych plików paczki…' }),
      nolt_pack_cancel: () => {
        install.reject('Instalacja paczki anulowana.');
        return null;
      },
    });
    await openDetails(fake, { names: ['Survival'] });
    await click(button('Przygotuj'));
    await advance(0);
    const nameField = document.querySelector('.pack-plan input') as HTMLInputElement;
    typeInto(nameField, '  SURVIVAL ');
    await click(button('Przygotuj paczkę'));
    expect(text()).toContain('Wpisz unikalną nazwę instancji.');
    typeInto(nameField, '   ');
    await click(button('Przygotuj paczkę'));
    expect(fake.of('nolt_pack_install')).toHaveLength(0);

    typeInto(nameField, '  My pack  ');
    await click(button('Przygotuj paczkę'));
    await advance(0);
    expect(fake.of('nolt_pack_install')[0].args.name).toBe('My pack');
    expect(button('Zamknij')).toBeUndefined();
    await click(button('Anuluj pobieranie'));
    await advance(0);
    expect(fake.of('nolt_pack_cancel')).toHaveLength(1);
    expect(document.querySelector('.mod-action-error')!.textContent).toBe('Instalacja paczki anulowana.');
    expect(button('Przygotuj paczkę')!.disabled).toBe(false);
    expect(document.querySelector('.pack-plan')).not.toBeNull();
    await click(button('Zamknij'));
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it('shows a version list failure with a retry, and the empty list', async () => {
    let answer: () => unknown = () => {
      throw 'Nie jest to zatwierdzona paczka klienta.';
    };
    const fake = fakeCore({ nolt_pack_search: searchAnswer, nolt_pack_versions: () => answer() });
    await openDetails(fake);
    expect(text()).toContain('Nie jest to zatwierdzona paczka klienta.');
    answer = () => [];
    await click(button('Ponów'));
    await advance(0);
    expect(text()).toContain('Brak stabilnych wydań dla wybranych filtrów.');
  });
});
