// The editor's states and flows in jsdom. jsdom draws nothing, so the canvas work is
// replaced: a "decoded" skin is blank pixels of the height in its PNG header, and the
// encoded form names the height it was made from.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Deferred = { resolve: () => void; png: string };
const held: Deferred[] = [];
let holdLoads = false;

vi.mock('../shared/skinCanvas', () => {
  const pixels = (height: 32 | 64) => ({ width: 64, height, data: new Uint8ClampedArray(64 * height * 4) });
  return {
    decodeSkin: (png: string) => {
      const result = pixels(Buffer.from(png, 'base64')[23] === 32 ? 32 : 64);
      if (!holdLoads) return Promise.resolve(result);
      return new Promise((resolve) => held.push({ png, resolve: () => resolve(result) }));
    },
    encodeSkin: (texture: { height: number }, slim: boolean) => ({ png: `encoded-${texture.height}`, slim: slim && texture.height === 64 }),
    textureCanvas: () => document.createElement('canvas'),
    drawFlatPicture: () => undefined,
    context2d: () => {
      throw new Error('no canvas');
    },
  };
});

import { mount, settle, typeInto, type Mounted } from '../testing/render';
import { buttonNamed, installShell, removeShell, textOf } from '../downloads/testSupport';
import type { SkinData } from '../shell/records';
import { SkinEditor, type SkinEditorProps } from './SkinEditor';
import { libraryKey, type LibraryEntry } from './skinLibrary';

// Texts the rule of the page accepts: a PNG header of 64 × 64 or 64 × 32 as Base64.
const header = (height: number) =>
  Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 64, 0, 0, 0, height, 8, 6, 0, 0, 0, 0, 0, 0, 0]);
const png64 = header(64).toString('base64');
const png32 = header(32).toString('base64');

let view: Mounted | undefined;
beforeEach(() => {
  window.localStorage.clear();
  held.length = 0;
  holdLoads = false;
});
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.restoreAllMocks();
});

function props(patch: Partial<SkinEditorProps> = {}): SkinEditorProps {
  return { activeSkin: null, accountSkin: null, setActiveSkin: vi.fn(), setAccountSkin: vi.fn(), ...patch };
}

async function show(patch: Partial<SkinEditorProps> = {}) {
  const given = props(patch);
  view = mount(<SkinEditor {...given} />);
  await settle();
  const root = view.container;
  const nameInput = () => root.querySelector<HTMLInputElement>('input[type="text"]')!;
  return {
    props: given,
    root,
    name: () => nameInput().value,
    setName: (value: string) => typeInto(nameInput(), value),
    click: async (label: string) => {
      const button = buttonNamed(root, label) ?? root.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`);
      if (!button) throw new Error(`no button ${label}`);
      act(() => button.click());
      await settle();
    },
    alert: () => textOf(root.querySelector('[role="alert"]')),
    status: () => textOf(root.querySelector('[role="status"]')),
    modelSelect: () => root.querySelector<HTMLSelectElement>('select')!,
    rerender: (next: Partial<SkinEditorProps>) => view!.rerender(<SkinEditor {...given} {...next} />),
  };
}

const stored = (): LibraryEntry[] => JSON.parse(window.localStorage.getItem(libraryKey) ?? '[]');
const entry = (id: string, name: string, skin: SkinData = { png: png64, slim: false }): LibraryEntry => ({ id, name, skin });

describe('content on entry', () => {
  it.each<[string, Partial<SkinEditorProps>, LibraryEntry[], string]>([
    ['no skin at all: the default skin', {}, [], 'Nowy skin'],
    ['an active skin that is not in the library', { activeSkin: { png: png64, slim: false } }, [], 'Mój skin'],
    ['an active skin saved in the library: its name', { activeSkin: { png: png64, slim: true } }, [entry('a', 'Inny'), entry('b', 'Zbroja', { png: png64, slim: true })], 'Zbroja'],
    ['a known account skin', { activeSkin: { png: png64, slim: false }, accountSkin: { png: png64, slim: false } }, [], 'Skin konta'],
  ])('%s', async (_, patch, library, name) => {
    window.localStorage.setItem(libraryKey, JSON.stringify(library));
    const editor = await show(patch);
    expect(editor.name()).toBe(name);
  });

  it('an account skin that arrives later replaces an untouched editor, never a touched one', async () => {
    const editor = await show();
    editor.rerender({ accountSkin: { png: png64, slim: false } });
    await settle();
    expect(editor.name()).toBe('Skin konta');
    await editor.click('Nowy');
    expect(editor.name()).toBe('Nowy skin');
    act(() => editor.root.querySelector('.skin-editor')!.dispatchEvent(new Event('pointerdown', { bubbles: true })));
    editor.rerender({ accountSkin: { png: png32, slim: false } });
    await settle();
    expect(editor.name()).toBe('Nowy skin');
  });

  it('a load that ends after a newer one began is dropped', async () => {
    holdLoads = true;
    const editor = await show({ activeSkin: { png: png32, slim: false } });
    expect(held).toHaveLength(1);
    await editor.click('Nowy');
    act(() => held[0].resolve());
    await settle();
    expect(editor.name()).toBe('Nowy skin');
    expect(editor.modelSelect().disabled).toBe(false);
  });
});

describe('64×32 skins', () => {
  it('turn the model choice off, say that the limbs are mirrored, and are saved without slim', async () => {
    const editor = await show({ activeSkin: { png: png32, slim: true } });
    expect(editor.modelSelect().disabled).toBe(true);
    expect(editor.modelSelect().value).toBe('classic');
    expect(textOf(editor.root)).toContain('Format starszy: kończyny są lustrzane.');
    await editor.click('Zapisz i ustaw');
    expect(stored()[0].skin).toEqual({ png: 'encoded-32', slim: false });
    expect(editor.props.setActiveSkin).toHaveBeenCalledWith({ png: 'encoded-32', slim: false });
  });
});

describe('saving', () => {
  it('refuses an empty name and writes nothing', async () => {
    const editor = await show();
    editor.setName('   ');
    await editor.click('Zapisz i ustaw');
    expect(editor.alert()).toBe('Wpisz nazwę skina.');
    expect(window.localStorage.getItem(libraryKey)).toBeNull();
  });

  it('keeps the edited entry with "Zapisz i ustaw" and makes a new one with "Zapisz kopię"', async () => {
    window.localStorage.setItem(libraryKey, JSON.stringify([entry('a', 'Zbroja')]));
    const editor = await show({ activeSkin: { png: png64, slim: false } });
    expect(editor.name()).toBe('Zbroja');
    await editor.click('Zapisz i ustaw');
    expect(editor.status()).toBe('Zapisano i ustawiono lokalny skin NOLT.');
    expect(stored().map((item) => item.id)).toEqual(['a']);
    await editor.click('Zapisz kopię');
    expect(stored()).toHaveLength(2);
    expect(stored()[1].id).toBe('a');
    expect(stored()[0].id).not.toBe('a');
  });

  it('refuses a 21st entry and leaves the stored library as it was', async () => {
    const full = Array.from({ length: 20 }, (_, i) => entry(`e${i}`, `Skin ${i}`));
    window.localStorage.setItem(libraryKey, JSON.stringify(full));
    const editor = await show();
    await editor.click('Zapisz kopię');
    expect(editor.alert()).toBe('Biblioteka mieści 20 skinów. Usuń jeden przed dodaniem nowego.');
    expect(stored()).toEqual(full);
    expect(editor.props.setActiveSkin).not.toHaveBeenCalled();
  });

  it('shows the storage error of the active skin', async () => {
    const editor = await show({
      setActiveSkin: () => {
        throw new Error('QuotaExceededError');
      },
    });
    await editor.click('Zapisz i ustaw');
    expect(editor.alert()).toBe('QuotaExceededError');
  });

  it('removing the edited entry keeps the pixels without an id, so the next save makes a new entry', async () => {
    window.localStorage.setItem(libraryKey, JSON.stringify([entry('a', 'Zbroja')]));
    const editor = await show({ activeSkin: { png: png64, slim: false } });
    act(() => (editor.root.querySelector('summary') as HTMLElement).click());
    await settle();
    expect(textOf(editor.root.querySelector('summary'))).toBe('Moje skiny · 1/20');
    expect(textOf(editor.root.querySelector('.skin-library'))).toContain('Aktywny');
    await editor.click('Usuń Zbroja');
    expect(editor.status()).toBe('Usunięto z biblioteki. Aktywny podgląd pozostaje bez zmian.');
    expect(stored()).toEqual([]);
    expect(textOf(editor.root)).toContain('Zapisane skiny pojawią się tutaj.');
    await editor.click('Zapisz i ustaw');
    expect(stored()).toHaveLength(1);
    expect(stored()[0].id).not.toBe('a');
  });
});

describe('import', () => {
  /** Chooses the file, then waits until the editor shows an error or a new name. */
  async function choose(editor: Awaited<ReturnType<typeof show>>, file: File) {
    const input = editor.root.querySelector<HTMLInputElement>('input[type="file"]')!;
    expect(input.accept).toBe('.png,image/png');
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    const before = editor.name();
    act(() => {
      input.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await vi.waitFor(async () => {
      await settle();
      expect(editor.alert() !== '' || editor.name() !== before).toBe(true);
    });
  }

  it.each<[string, File, string]>([
    ['a file over 64 KiB', new File([new Uint8Array(65537)], 'big.png'), 'Wybierz skin PNG do 64 KiB.'],
    ['bytes that are no skin PNG', new File([header(48)], 'tall.png'), 'Wymagany PNG 64×64 albo 64×32.'],
  ])('refuses %s', async (_, file, message) => {
    const editor = await show();
    await choose(editor, file);
    expect(editor.alert()).toBe(message);
    expect(editor.name()).toBe('Nowy skin');
  });

  it('takes a 64×32 file under its name without ".png"', async () => {
    const editor = await show();
    await choose(editor, new File([header(32)], 'Stary.PNG'));
    expect(editor.name()).toBe('Stary');
    expect(editor.modelSelect().disabled).toBe(true);
  });
});

describe('the account skin', () => {
  it('is fetched after the question and handed to the page root; a failure shows the core text', async () => {
    const shell = installShell({ nolt_account_skin: () => ({ png: png64, slim: true }) });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const editor = await show();
    await editor.click('Pobierz skin konta');
    expect(confirm).toHaveBeenCalledWith('Pobrać skin konta do edytora? Niezapisany szkic zostanie zastąpiony.');
    expect(shell.named('nolt_account_skin')).toEqual([]);
    confirm.mockReturnValue(true);
    await editor.click('Pobierz skin konta');
    await settle();
    expect(editor.name()).toBe('Skin konta');
    expect(editor.modelSelect().value).toBe('slim');
    expect(editor.props.setAccountSkin).toHaveBeenCalledWith({ png: png64, slim: true });
    shell.on('nolt_account_skin', () => {
      throw 'Konto nie ma własnej aktywnej tekstury.';
    });
    await editor.click('Pobierz skin konta');
    expect(editor.alert()).toBe('Konto nie ma własnej aktywnej tekstury.');
  });

  it('is uploaded with the encoded PNG, the model and the confirmation', async () => {
    const shell = installShell({ nolt_account_set_skin: () => null });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const editor = await show();
    await editor.click('Ustaw na koncie Minecraft');
    expect(confirm).toHaveBeenCalledWith('Ustawić edytowany skin na koncie Minecraft? Zmiana będzie widoczna także poza NOLT.');
    expect(shell.named('nolt_account_set_skin')).toEqual([]);
    confirm.mockReturnValue(true);
    act(() => {
      editor.modelSelect().value = 'slim';
      editor.modelSelect().dispatchEvent(new Event('change', { bubbles: true }));
    });
    await editor.click('Ustaw na koncie Minecraft');
    expect(shell.named('nolt_account_set_skin')).toEqual([{ png: 'encoded-64', slim: true, confirmed: true }]);
    expect(editor.status()).toBe('Minecraft potwierdził zmianę skina.');
    expect(editor.props.setAccountSkin).toHaveBeenCalledWith({ png: 'encoded-64', slim: true });
    shell.on('nolt_account_set_skin', () => {
      throw 'Wymagany skin PNG 64×64 lub 64×32.';
    });
    await editor.click('Ustaw na koncie Minecraft');
    expect(editor.alert()).toBe('Wymagany skin PNG 64×64 lub 64×32.');
  });
});
