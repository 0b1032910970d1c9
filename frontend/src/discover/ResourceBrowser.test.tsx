import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeCore } from '../testing/fakeCore';
import { dispatch, mount, typeInto, type Mounted } from '../testing/render';
import { ResourceBrowser, type ResourceHit } from './ResourceBrowser';
import type { ModVersionEntry } from './modrinthRecords';

const vanilla = { id: 'van', name: 'Survival', version: '1.21.1', loader: 'Vanilla', ram: 4 };

function hit(projectId: string, title: string): ResourceHit {
  return { projectId, title, author: 'artist', downloads: 1_234_567, description: `About ${title}`, iconUrl: null };
}

const versions: ModVersionEntry[] = [
  { id: 'NEWNEW11', number: '2.0', filename: 'faithful-2.0.zip', bytes: 3_250_000, published: '2024-09-01T00:00:00Z', required: 0, incompatible: 0 },
  { id: 'OLDOLD11', number: '1.0', filename: 'faithful-1.0.zip', bytes: 1_048_576, published: '2024-01-01T00:00:00Z', required: 0, incompatible: 0 },
  { id: 'DEPDEP11', number: '0.9', filename: 'faithful-0.9.zip', bytes: 500, published: '2023-01-01T00:00:00Z', required: 1, incompatible: 0 },
];

const pageOf = (hits: ResourceHit[], total = hits.length, offset = 0) => ({ hits, total, offset, limit: 18 });

let mounted: Mounted | undefined;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

async function advance(ms = 350) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = () => document.body.textContent ?? '';
const buttonNamed = (name: string) =>
  [...document.body.querySelectorAll('button')].find((button) => button.textContent === name) as HTMLButtonElement | undefined;
const click = (element: Element | undefined) => act(() => (element as HTMLElement).click());
const select = (label: string) =>
  [...document.body.querySelectorAll('label')].find((element) => element.querySelector('span')?.textContent === label)?.querySelector('select') as
    | HTMLSelectElement
    | undefined;
function choose(element: HTMLSelectElement, value: string) {
  act(() => {
    element.value = value;
  });
  dispatch(element, new Event('change', { bubbles: true }));
}

describe('resource browser', () => {
  it('searches each kind behind its tab, with the sort and the query', async () => {
    const fake = fakeCore({ nolt_resource_search: (args) => pageOf([hit('RPACK001', `Pack ${String(args.kind)}`)], 40) });
    mounted = mount(<ResourceBrowser profile={vanilla} openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    expect(text()).toContain('Odkrywaj paczki zasobów');
    expect(text()).toContain('Survival · MC 1.21.1');
    expect(text()).toContain('Sprawdzanie…');
    await advance();
    expect(fake.of('nolt_resource_search')[0].args).toEqual({ instance: 'van', kind: 'resourcepack', query: '', offset: 0, sort: 'downloads' });
    expect(text()).toContain('artist · 1\u00a0234\u00a0567 ↓');
    expect(document.querySelector('.resource-zip')?.textContent).toBe('ZIP');

    await click(buttonNamed('Shadery'));
    expect(text()).toContain('Odkrywaj shadery');
    expect(text()).toContain('Shadery wymagają zgodnego silnika shaderów (np. Iris).');
    await advance();
    expect(fake.of('nolt_resource_search').at(-1)!.args.kind).toBe('shader');

    const sort = select('Sortowanie')!;
    expect([...sort.options].map((option) => option.value)).toEqual(['auto', 'downloads', 'newest', 'updated']);
    expect([...sort.options].map((option) => option.textContent)).toEqual(['Automatycznie', 'Najpopularniejsze', 'Najnowsze', 'Ostatnio aktualizowane']);
    choose(sort, 'newest');
    await advance();
    expect(fake.of('nolt_resource_search').at(-1)!.args).toMatchObject({ sort: 'newest', offset: 0 });
    typeInto(document.querySelector('input[type=search]') as HTMLInputElement, ' faithful ');
    await advance();
    // "auto" is not asked for; the sort chosen stays.
    expect(fake.of('nolt_resource_search').at(-1)!.args).toMatchObject({ query: 'faithful', sort: 'newest' });
  });

  it('pages by 18 and stops before offset 306', async () => {
    const fake = fakeCore({ nolt_resource_search: (args) => pageOf([hit('RPACK001', 'Pack')], 5000, Number(args.offset)) });
    mounted = mount(<ResourceBrowser profile={vanilla} kind="resourcepack" openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance();
    expect(buttonNamed('Poprzednia')!.disabled).toBe(true);
    for (let page = 0; page < 16; page++) {
      await click(buttonNamed('Następna'));
      await advance();
    }
    expect(fake.of('nolt_resource_search').at(-1)!.args.offset).toBe(288);
    expect(buttonNamed('Następna')!.disabled).toBe(true);
    await click(buttonNamed('Poprzednia'));
    await advance();
    expect(fake.of('nolt_resource_search').at(-1)!.args.offset).toBe(270);
  });

  it('shows the empty list and a failed search with its retry', async () => {
    let fail = true;
    const fake = fakeCore({
      nolt_resource_search: () => {
        if (fail) throw 'Limit zapytań Modrinth. Spróbuj ponownie za chwilę.';
        return pageOf([]);
      },
    });
    mounted = mount(<ResourceBrowser profile={vanilla} kind="shader" openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance();
    expect(text()).toContain('Limit zapytań Modrinth. Spróbuj ponownie za chwilę.');
    fail = false;
    await click(buttonNamed('Odśwież'));
    await advance();
    expect(text()).toContain('Nie znaleziono pasujących zasobów.');
  });

  it('picks the first version, clears the tick on another version and installs the confirmed one', async () => {
    const openOwnFiles = vi.fn();
    const fake = fakeCore({
      nolt_resource_search: () => pageOf([hit('RPACK001', 'Faithful')]),
      nolt_resource_versions: () => versions,
      nolt_resource_install: (args) => ({ filename: args.versionId === 'OLDOLD11' ? 'faithful-1.0.zip' : '?', version: '1.0', bytes: 1_048_576, reused: false, required: 0 }),
    });
    mounted = mount(<ResourceBrowser profile={vanilla} kind="resourcepack" openOwnFiles={openOwnFiles} invoke={fake.invoke} />);
    await advance();
    await click(buttonNamed('Wybierz wersję'));
    await advance(0);
    expect(fake.of('nolt_resource_versions')[0].args).toEqual({ instance: 'van', kind: 'resourcepack', projectId: 'RPACK001' });
    const list = select('Wersja wydania')!;
    expect(list.value).toBe('NEWNEW11');
    expect([...list.options].map((option) => option.textContent)).toEqual(['2.0 · faithful-2.0.zip', '1.0 · faithful-1.0.zip', '0.9 · faithful-0.9.zip']);
    expect(text()).toContain('3,1 MiB · SHA-512 · MC 1.21.1');
    const tick = () => document.querySelector('.mod-ack input') as HTMLInputElement;
    const download = () => buttonNamed('Pobierz paczkę')!;
    expect(download().disabled).toBe(true);
    await click(tick());
    expect(download().disabled).toBe(false);
    choose(list, 'OLDOLD11');
    expect(tick().checked).toBe(false);
    expect(download().disabled).toBe(true);
    expect(text()).toContain('1 MiB · SHA-512');

    await click(tick());
    await click(download());
    await advance(0);
    expect(fake.of('nolt_resource_install')).toHaveLength(1);
    expect(fake.of('nolt_resource_install')[0].args).toEqual({ instance: 'van', kind: 'resourcepack', projectId: 'RPACK001', versionId: 'OLDOLD11', confirmed: true });
    expect(text()).toContain('Paczka zapisana w instancji');
    expect(text()).toContain('faithful-1.0.zip');
    expect(text()).toContain('Aktywuj paczkę w ustawieniach Minecrafta.');
    expect(select('Wersja wydania')!.disabled).toBe(true);
    await click(buttonNamed('Moje zasoby'));
    expect(openOwnFiles).toHaveBeenCalledTimes(1);
    await click(buttonNamed('← Wróć do wyników'));
    expect(buttonNamed('Wybierz wersję')).toBeDefined();
  });

  it('warns about dependencies and offers no download for such a version', async () => {
    const fake = fakeCore({
      nolt_resource_search: () => pageOf([hit('RPACK001', 'Faithful')]),
      nolt_resource_versions: () => [versions[2], versions[0]],
    });
    mounted = mount(<ResourceBrowser profile={vanilla} kind="resourcepack" openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance();
    await click(buttonNamed('Wybierz wersję'));
    await advance(0);
    expect(text()).toContain('Wydanie zasobów wymaga ręcznego rozwiązania zależności.');
    expect(document.querySelector('.mod-ack')).toBeNull();
    expect(buttonNamed('Pobierz paczkę')).toBeUndefined();
    expect(fake.of('nolt_resource_install')).toHaveLength(0);
  });

  it('shows an empty version list and an install failure under the choice', async () => {
    let list: ModVersionEntry[] = [];
    const fake = fakeCore({
      nolt_resource_search: () => pageOf([hit('RPACK001', 'Faithful')]),
      nolt_resource_versions: () => list,
      nolt_resource_install: () => {
        throw 'Plik o tej nazwie już istnieje. Niczego nie nadpisano.';
      },
    });
    mounted = mount(<ResourceBrowser profile={vanilla} kind="shader" openOwnFiles={vi.fn()} invoke={fake.invoke} />);
    await advance();
    await click(buttonNamed('Wybierz wersję'));
    await advance(0);
    expect(text()).toContain('Brak zgodnych stabilnych wersji ZIP.');
    list = [versions[0]];
    await click(buttonNamed('← Wróć do wyników'));
    await click(buttonNamed('Wybierz wersję'));
    await advance(0);
    await click(document.querySelector('.mod-ack input') as HTMLElement);
    await click(buttonNamed('Pobierz paczkę'));
    await advance(0);
    expect(document.querySelector('.resource-error')?.textContent).toBe('Plik o tej nazwie już istnieje. Niczego nie nadpisano.');
    expect(buttonNamed('Pobierz paczkę')).toBeDefined();
  });
});
