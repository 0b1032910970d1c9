import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeCore, type Answer } from '../testing/fakeCore';
import { dispatch, mount, typeInto, type Mounted } from '../testing/render';
import { LibraryPanel } from './LibraryPanel';
import { ModBrowser } from './ModBrowser';
import type { ModPlan, ModVersionEntry, SearchHit } from './modrinthRecords';

const fabric = { id: 'fab', name: 'Survival', version: '1.21.1', loader: 'Fabric', ram: 4 };

function hit(projectId: string, title: string, patch: Partial<SearchHit> = {}): SearchHit {
  return {
    projectId,
    title,
    author: 'someone',
    description: `About ${title}`,
    downloads: 1_234_567,
    follows: 2_500,
    iconUrl: null,
    categories: ['optimization', 'utility', 'library'],
    loaders: ['fabric', 'quilt'],
    gameVersions: ['1.21', '1.21.1'],
    updated: '2024-09-01T10:00:00Z',
    localState: null,
    ...patch,
  };
}

const versions: ModVersionEntry[] = [
  { id: 'NEWNEW11', number: '0.6.0', filename: 'sodium-0.6.0.jar', bytes: 1_048_576, published: '2024-09-01T00:00:00Z', required: 1, incompatible: 0 },
  { id: 'OLDOLD11', number: '0.5.0', filename: 'sodium-0.5.0.jar', bytes: 524_288, published: '2024-01-01T00:00:00Z', required: 0, incompatible: 0 },
];

const plan: ModPlan = {
  items: [
    { projectId: 'DEPDEP11', title: 'Fabric API', id: 'DEPVER11', number: '0.100.0', filename: 'fabric-api.jar', bytes: 2_097_152, reused: true },
    { projectId: 'AANobbMI', title: 'Sodium', id: 'NEWNEW11', number: '0.6.0', filename: 'sodium-0.6.0.jar', bytes: 1_048_576, reused: false },
  ],
  downloadBytes: 1_048_576,
  incompatible: 2,
};

const pageOf = (hits: SearchHit[], total = hits.length, offset = 0) => ({ hits, total, offset, limit: 18 });

let mounted: Mounted | undefined;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
  window.localStorage.clear();
  window.localStorage.setItem('nolt.locale.v1', 'pl');
});

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = () => document.body.textContent ?? '';
const buttonNamed = (name: string) =>
  [...document.body.querySelectorAll('button')].find((button) => button.textContent === name || button.getAttribute('aria-label') === name) as
    | HTMLButtonElement
    | undefined;
const click = (element: Element | undefined) => act(() => (element as HTMLElement).click());

describe('mod browser search', () => {
  it('lists popular mods for an empty query after preparing the instance', async () => {
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: () => pageOf([hit('AANobbMI', 'Sodium', { localState: 'enabled' }), hit('BBBBBBB1', 'Off', { localState: 'disabled' })], 5000),
    });
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    expect(document.querySelectorAll('.mod-row-skeleton')).toHaveLength(6);
    expect(text()).toContain('Wyszukiwanie…');
    await advance(350);
    expect(fake.calls).toEqual([
      { cmd: 'nolt_prepare_instance', args: { profile: fabric } },
      { cmd: 'nolt_modrinth_search', args: { instance: 'fab', query: '', offset: 0, sort: 'downloads', category: '' } },
    ]);
    expect(document.querySelector('.mod-results-head')!.textContent).toBe('Popularne mody5000 projektów');
    const rows = [...document.querySelectorAll('.mod-market-row')];
    expect(rows[0].textContent).toContain('✓ Na dysku');
    expect(rows[1].textContent).toContain('Wyłączony');
    // Two category labels at most, the instance's version and loader, the counts.
    expect([...rows[0].querySelectorAll('.mod-market-tags .tag')].map((tag) => tag.textContent)).toEqual([
      'MC 1.21.1',
      'Fabric',
      'Optymalizacja',
      'Narzędzia',
      '✓ Na dysku',
    ]);
    expect(rows[0].querySelector('.mod-art-letter')!.textContent).toBe('S');
    expect(rows[0].textContent).toMatch(/↓ 1,2\smln/);
  });

  it('searches once per pause in typing, by relevance, exact titles first', async () => {
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: (args) =>
        args.query === '' ? pageOf([]) : pageOf([hit('CCCCCCC1', 'Indium'), hit('BBBBBBB1', 'Sodium Extra'), hit('AANobbMI', 'Sodium')], 3),
    });
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance(350);
    const input = document.querySelector('input[type="search"]') as HTMLInputElement;
    for (const typed of ['s', 'so', 'sod', 'sodi', 'sodiu', 'sodium']) {
      typeInto(input, typed);
      await advance(120);
    }
    await advance(350);
    const searches = fake.calls.filter((call) => call.cmd === 'nolt_modrinth_search');
    expect(searches.map((call) => call.args.query)).toEqual(['', 'sodium']);
    expect(searches[1].args.sort).toBe('relevance');
    expect([...document.querySelectorAll('.mod-market-row b')].map((b) => b.textContent)).toEqual(['Sodium', 'Sodium Extra', 'Indium']);
    expect(document.querySelector('.mod-results-head h3')!.textContent).toBe('Wyniki dla „sodium”');
    // The clear button empties the query and starts again from the first page.
    click(buttonNamed('Wyczyść wyszukiwanie'));
    expect(input.value).toBe('');
  });

  it('pages within the 300-hit bound and resets the offset on a filter change', async () => {
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: (args) => pageOf([hit('AANobbMI', 'Sodium')], 5000, args.offset as number),
    });
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance(350);
    const offsets = () => fake.calls.filter((call) => call.cmd === 'nolt_modrinth_search').map((call) => call.args.offset);
    expect(buttonNamed('‹ Poprzednia')!.disabled).toBe(true);
    for (let page = 0; page < 16; page += 1) {
      click(buttonNamed('Następna ›'));
      await advance(350);
    }
    expect(offsets().at(-1)).toBe(288);
    expect(text()).toContain('Strona 17');
    expect(buttonNamed('Następna ›')!.disabled).toBe(true);
    click(buttonNamed('‹ Poprzednia'));
    await advance(350);
    expect(offsets().at(-1)).toBe(270);
    click(buttonNamed('Optymalizacja'));
    await advance(350);
    expect(fake.calls.at(-1)!.args).toMatchObject({ offset: 0, category: 'optimization', sort: 'downloads' });
    expect(document.querySelector('.mod-results-head h3')!.textContent).toBe('Optymalizacja');
    const more = document.querySelector('select[aria-label="Więcej kategorii"]') as HTMLSelectElement;
    act(() => {
      more.value = 'magic';
      more.dispatchEvent(new Event('change', { bubbles: true }));
    });
    const sortList = [...document.querySelectorAll('select')].find((select) => select.querySelector('option[value="follows"]')) as HTMLSelectElement;
    act(() => {
      sortList.value = 'follows';
      sortList.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await advance(350);
    expect(fake.calls.at(-1)!.args).toMatchObject({ offset: 0, sort: 'follows', category: 'magic' });
    expect(document.querySelector('.mod-results-head h3')!.textContent).toBe('Magia');
  });

  it('shows a failed search with a retry, and no hits with a way to clear the filters', async () => {
    let fail = true;
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: () => {
        if (fail) throw 'Limit zapytań Modrinth. Spróbuj ponownie za chwilę.';
        return pageOf([]);
      },
    });
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={vi.fn()} invoke={fake.invoke} initialQuery="zzz" />);
    await advance(350);
    expect(document.querySelector('[role="alert"]')!.textContent).toBe('Limit zapytań Modrinth. Spróbuj ponownie za chwilę.Ponów');
    fail = false;
    click(buttonNamed('Ponów'));
    await advance(350);
    expect(text()).toContain('Brak pasujących modów');
    click(buttonNamed('Wyczyść filtry'));
    await advance(350);
    expect(fake.calls.at(-1)!.args).toMatchObject({ query: '', sort: 'downloads', category: '', offset: 0 });
  });

  it.each([
    [{ ...fabric, loader: 'Vanilla' }],
    [{ ...fabric, version: '1.19.4' }],
    [{ ...fabric, version: '24w33a' }],
  ])('offers only the hint for %o, calling nothing', async (profile) => {
    const fake = fakeCore({});
    mounted = mount(<ModBrowser profile={profile} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance(1000);
    expect(text()).toBe('Wybierz instancję z modloaderem i wersją Minecraft 1.20.x / 1.21.x.');
    expect(fake.calls).toEqual([]);
  });

  it('notes for a Quilt instance that the loader itself is not installed here', async () => {
    const fake = fakeCore({ nolt_prepare_instance: () => null, nolt_modrinth_search: () => pageOf([]) });
    mounted = mount(<ModBrowser profile={{ ...fabric, loader: 'Quilt' }} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    expect(text()).toContain('Możesz pobierać zgodne mody. Instalacja i start samego modloadera nie są jeszcze dostępne.');
  });
});

describe('mod detail dialog', () => {
  async function openSodium(answers: Partial<Record<string, Answer>> = {}, openOwnFiles = vi.fn()) {
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: () => pageOf([hit('AANobbMI', 'Sodium'), hit('DEPDEP11', 'Fabric API'), hit('ZZZZZZZ1', 'Other')]),
      nolt_modrinth_versions: () => versions,
      nolt_modrinth_plan: () => plan,
      nolt_modrinth_install_plan: () => [
        { filename: 'fabric-api.jar', version: '0.100.0', bytes: 2_097_152, reused: true, required: 0 },
        { filename: 'sodium-0.6.0.jar', version: '0.6.0', bytes: 1_048_576, reused: false, required: 1 },
      ],
      ...answers,
    } as Record<string, Answer>);
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={openOwnFiles} invoke={fake.invoke} />);
    await advance(350);
    const details = buttonNamed('Szczegóły moda Sodium')!;
    details.focus();
    click(details);
    await advance(0);
    return { fake, details, dialog: () => document.querySelector('[role="dialog"]') };
  }

  it('takes the focus, lists the versions with the newest chosen, and gives the focus back on Escape', async () => {
    const { fake, details, dialog } = await openSodium();
    expect(document.activeElement).toBe(buttonNamed('Zamknij szczegóły'));
    expect(document.body.style.overflow).toBe('hidden');
    expect(fake.calls.at(-1)).toEqual({ cmd: 'nolt_modrinth_versions', args: { instance: 'fab', projectId: 'AANobbMI' } });
    const choices = [...dialog()!.querySelectorAll('.mod-version')];
    expect(choices.map((choice) => choice.textContent)).toEqual(['0.6.01.09.2024 · 1 MiB · 1 zależn.Najnowsze', '0.5.01.01.2024 · 0,5 MiBStabilne']);
    expect((choices[0].querySelector('input') as HTMLInputElement).checked).toBe(true);
    expect(dialog()!.querySelector('.mod-file')!.textContent).toBe('JARsodium-0.6.0.jar1 MiB · SHA-512 · 1.21.1 / Fabric');
    expect(dialog()!.textContent).toContain('Survival · 1.21.1 / Fabric');
    dispatch(document, new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(details);
    expect(document.body.style.overflow).toBe('');
  });

  it('plans the chosen version, asks for the conflict tick, installs the approved items and marks the hits', async () => {
    const openOwnFiles = vi.fn();
    const { fake, dialog } = await openSodium({}, openOwnFiles);
    click(dialog()!.querySelectorAll('.mod-version input')[1]);
    click(dialog()!.querySelectorAll('.mod-version input')[0]);
    click(buttonNamed('Przygotuj instalację'));
    await advance(0);
    expect(fake.calls.at(-1)).toEqual({ cmd: 'nolt_modrinth_plan', args: { instance: 'fab', projectId: 'AANobbMI', versionId: 'NEWNEW11' } });
    const items = [...dialog()!.querySelectorAll('.mod-plan-item')].map((item) => item.textContent);
    expect(items).toEqual(['Fabric API0.100.0 · Wymagana zależnośćNa dysku', 'Sodium0.6.0 · Wybrany mod1 MiB']);
    expect(dialog()!.textContent).toContain('Do pobrania: 1 MiB. Istniejące poprawne pliki nie będą pobierane ponownie.');
    expect(dialog()!.textContent).toContain('2 plików · 1 MiB do pobrania');
    const install = buttonNamed('Zainstaluj (2)')!;
    expect(install.disabled).toBe(true);
    expect(dialog()!.querySelector('.mod-ack')!.textContent).toContain('2 deklaracji potencjalnej niezgodności');
    click(dialog()!.querySelector('.mod-ack input')!);
    expect(install.disabled).toBe(false);
    click(install);
    await advance(0);
    expect(fake.calls.at(-1)).toEqual({
      cmd: 'nolt_modrinth_install_plan',
      args: { instance: 'fab', projectId: 'AANobbMI', versionId: 'NEWNEW11', approved: ['DEPVER11', 'NEWNEW11'], ackConflicts: true },
    });
    expect(dialog()!.querySelector('.mod-installed')!.textContent).toBe('Gotowe! Zweryfikowano 2 plików.1 pobrano · 1 już na dysku');
    expect(dialog()!.textContent).toContain('Instalacja zakończona');
    const badges = [...document.querySelectorAll('.mod-market-row')].map((row) => row.querySelector('.mod-local')?.textContent ?? '');
    expect(badges).toEqual(['✓ Na dysku', '✓ Na dysku', '']);
    click(buttonNamed('Moje mody'));
    expect(dialog()).toBeNull();
    expect(openOwnFiles).toHaveBeenCalledTimes(1);
  });

  it('runs one action at a time, cannot be closed meanwhile, and offers a new plan after a failure', async () => {
    let release: () => void = () => undefined;
    let failNext = true;
    const { fake, dialog } = await openSodium({
      nolt_modrinth_install_plan: () =>
        new Promise((_, reject) => {
          release = () => reject('Plan się zmienił. Sprawdź ponownie wersje i zależności.');
        }),
      nolt_modrinth_plan: () => (failNext ? { ...plan, incompatible: 0 } : plan),
    });
    click(buttonNamed('Przygotuj instalację'));
    await advance(0);
    const install = buttonNamed('Zainstaluj (2)')!;
    click(install);
    click(install);
    expect(buttonNamed('Pobieranie…')).toBeDefined();
    expect(buttonNamed('Zamknij szczegóły')!.getAttribute('aria-disabled')).toBe('true');
    click(buttonNamed('Zamknij szczegóły'));
    dispatch(document, new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    click(document.querySelector('.mod-detail-backdrop')!);
    expect(dialog()).not.toBeNull();
    expect(fake.names().filter((name) => name === 'nolt_modrinth_install_plan')).toHaveLength(1);
    await act(async () => release());
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe(
      'Plan się zmienił. Sprawdź ponownie wersje i zależności.Sprawdź plan ponownie',
    );
    failNext = false;
    click(buttonNamed('Sprawdź plan ponownie'));
    await advance(0);
    expect(dialog()!.querySelector('[role="alert"]')).toBeNull();
    expect(dialog()!.querySelector('.mod-ack')).not.toBeNull();
    // Closing forgets the project; opening it again starts from its versions.
    click(document.querySelector('.mod-detail-backdrop')!);
    expect(dialog()).toBeNull();
  });

  it('says when no version fits and for a switched-off mod where to switch it on', async () => {
    const fake = fakeCore({
      nolt_prepare_instance: () => null,
      nolt_modrinth_search: () => pageOf([hit('AANobbMI', 'Sodium', { localState: 'disabled' })]),
      nolt_modrinth_versions: () => [],
    });
    mounted = mount(<ModBrowser profile={fabric} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance(350);
    click(buttonNamed('Szczegóły moda Sodium'));
    await advance(0);
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain('Nie znaleziono obsługiwanej stabilnej wersji JAR.');
    expect(dialog.textContent).toContain('Ten mod jest wyłączony w tej instancji. Możesz włączyć go w zakładce Moje mody.');
    expect(buttonNamed('Przygotuj instalację')!.disabled).toBe(true);
    expect(dialog.querySelector('.ux-fold summary')!.textContent).toBe('Obsługiwane wersje projektu (2)');
  });
});

describe('library panel', () => {
  const quilt = { id: 'qui', name: 'Quilted', version: '1.20.1', loader: 'Quilt', ram: 4 };
  const vanilla = { id: 'van', name: 'Plain', version: '1.21.1', loader: 'Vanilla', ram: 4 };

  it('asks for an instance first when there is none', () => {
    mounted = mount(<LibraryPanel instances={[]} discover />);
    expect(text()).toBe('Utwórz najpierw instancję Minecrafta.');
  });

  it('starts on the remembered instance and remembers the one picked', async () => {
    window.localStorage.setItem('nolt.last-instance.v1', 'van');
    window.__NOLT_SHELL__ = { invoke: vi.fn(async () => pageOf([])) };
    mounted = mount(<LibraryPanel instances={[fabric, quilt, vanilla]} discover />);
    const select = document.querySelector('.library-instance-select select') as HTMLSelectElement;
    expect(select.value).toBe('van');
    expect([...select.options].map((option) => option.textContent)).toEqual([
      'Survival · 1.21.1 (Fabric)',
      'Quilted · 1.20.1 (Quilt)',
      'Plain · 1.21.1 (Vanilla)',
    ]);
    expect(text()).toContain('Wybierz instancję z modloaderem i wersją Minecraft 1.20.x / 1.21.x.');
    act(() => {
      select.value = 'fab';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(window.localStorage.getItem('nolt.last-instance.v1')).toBe('fab');
    expect(text()).toContain('Odkrywaj mody');
    delete window.__NOLT_SHELL__;
  });

  it('shows an instance\'s own mods first with the compatibility fold, and the catalog on request', async () => {
    const invoke = vi.fn(async (cmd: string) => {
      if (cmd === 'nolt_modrinth_search') return pageOf([]);
      if (cmd === 'nolt_instance_info') throw 'Najpierw przygotuj katalog instancji.';
      return null;
    });
    window.__NOLT_SHELL__ = { invoke };
    mounted = mount(<LibraryPanel instances={[fabric]} />);
    expect(document.querySelector('.library-instance-select')).toBeNull();
    const fold = [...document.querySelectorAll('.ux-fold summary')].find((summary) => summary.textContent === 'Sprawdź zgodność modów');
    expect(fold).toBeDefined();
    expect(document.querySelector('.compat-card')).toBeNull();
    click(buttonNamed('Dodaj mody'));
    expect(text()).toContain('Odkrywaj mody');
    click(buttonNamed('Moje mody'));
    expect(text()).not.toContain('Odkrywaj mody');
    delete window.__NOLT_SHELL__;
  });
});
