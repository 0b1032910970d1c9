import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyDocumentLanguage,
  changeLanguage,
  localeStorageKey,
  openSettingsOnceKey,
  readStoredLanguage,
  setLanguage,
  systemLanguageOf,
  takeStartPage,
  translateIn,
} from './translate';

const failing = (): Storage => {
  throw new DOMException('storage disabled', 'SecurityError');
};

function storageWith(overrides: Partial<Storage>): () => Storage {
  return () => Object.assign(Object.create(window.localStorage) as Storage, overrides);
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('stored choice', () => {
  it.each([
    ['pl', 'pl'],
    ['en', 'en'],
    ['system', 'system'],
    ['PL', 'system'],
    ['de', 'system'],
    ['', 'system'],
    [' en', 'system'],
  ])('%j reads as %s', (stored, choice) => {
    localStorage.setItem(localeStorageKey, stored);
    expect(readStoredLanguage()).toBe(choice);
  });

  it('is "system" without a key or when the storage cannot be read', () => {
    expect(readStoredLanguage()).toBe('system');
    expect(readStoredLanguage(failing)).toBe('system');
    const throwingRead = storageWith({
      getItem: () => {
        throw new Error('no');
      },
    });
    expect(readStoredLanguage(throwingRead)).toBe('system');
  });
});

describe('system language', () => {
  it.each([
    ['pl', 'pl'],
    ['pl-PL', 'pl'],
    ['PL-pl', 'pl'],
    ['en-GB', 'en'],
    ['de-DE', 'en'],
    ['cs-CZ', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%j gives %s', (tag, language) => {
    expect(systemLanguageOf(tag)).toBe(language);
  });
});

describe('translate', () => {
  it('answers the dictionary in English and the text itself in Polish', () => {
    expect(translateIn('en', 'Najpierw zamknij Minecraft.')).toBe('Close Minecraft first.');
    expect(translateIn('pl', 'Najpierw zamknij Minecraft.')).toBe('Najpierw zamknij Minecraft.');
  });

  it('keeps the blanks of fragments so joined texts read in both languages', () => {
    expect(`57${translateIn('en', ' wersji')}`).toBe('57 versions');
    expect(`57${translateIn('pl', ' wersji')}`).toBe('57 wersji');
    const line = (lang: 'pl' | 'en') =>
      `4021 / 4021${translateIn(lang, ' zweryfikowanych plików · ')}0${translateIn(lang, ' braków · ')}0${translateIn(lang, ' niezgodności')}`;
    expect(line('pl')).toBe('4021 / 4021 zweryfikowanych plików · 0 braków · 0 niezgodności');
    expect(line('en')).toBe('4021 / 4021 verified files · 0 missing · 0 mismatches');
  });

  it.each(['Polski', 'English', 'Minecraft'])('%s reads the same in both languages', (text) => {
    expect(translateIn('en', text)).toBe(text);
    expect(translateIn('pl', text)).toBe(text);
  });

  it.each([' wersji ', 'wersji', ' Wersji', 'toString', 'constructor', '__proto__', 'hasOwnProperty', ''])(
    'leaves %j untranslated',
    (text) => {
      expect(translateIn('en', text)).toBe(text);
    },
  );
});

describe('setLanguage', () => {
  it('stores a valid choice and asks for the settings page once', () => {
    expect(setLanguage('en')).toBe(true);
    expect(localStorage.getItem(localeStorageKey)).toBe('en');
    expect(sessionStorage.getItem(openSettingsOnceKey)).toBe('1');
  });

  it.each(['fr', 'PL', '', 'System'])('refuses %j and writes nothing', (choice) => {
    expect(setLanguage(choice)).toBe(false);
    expect(localStorage.getItem(localeStorageKey)).toBeNull();
    expect(sessionStorage.getItem(openSettingsOnceKey)).toBeNull();
  });

  it('returns false when the choice cannot be written', () => {
    const quota = storageWith({
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    });
    expect(setLanguage('pl', quota)).toBe(false);
    expect(setLanguage('pl', failing)).toBe(false);
    expect(sessionStorage.getItem(openSettingsOnceKey)).toBeNull();
  });

  it('still succeeds when the session flag cannot be written', () => {
    expect(setLanguage('system', undefined, failing)).toBe(true);
    expect(localStorage.getItem(localeStorageKey)).toBe('system');
  });

  it('reloads only after a stored change', () => {
    const reload = vi.fn();
    expect(changeLanguage('fr', reload)).toBe(false);
    expect(reload).not.toHaveBeenCalled();
    expect(changeLanguage('pl', reload)).toBe(true);
    expect(reload).toHaveBeenCalledOnce();
  });
});

describe('start page', () => {
  it('opens the settings page once after a language change, then home again', () => {
    setLanguage('en');
    expect(takeStartPage()).toBe('settings');
    expect(sessionStorage.getItem(openSettingsOnceKey)).toBeNull();
    expect(takeStartPage()).toBe('home');
  });

  it('opens home on any other flag value or a storage failure', () => {
    sessionStorage.setItem(openSettingsOnceKey, 'true');
    expect(takeStartPage()).toBe('home');
    expect(takeStartPage(failing)).toBe('home');
  });
});

describe('language of a page load', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.resetModules();
  });

  async function loadWith(stored: string | null, tag: string) {
    vi.resetModules();
    if (stored !== null) localStorage.setItem(localeStorageKey, stored);
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
    const translate = await import('./translate');
    const invoke = await import('./invoke');
    return { ...translate, errorText: invoke.errorText };
  }

  it.each([
    [null, 'pl-PL', 'pl', 'pl-PL'],
    [null, 'en-GB', 'en', 'en-US'],
    ['system', 'pl', 'pl', 'pl-PL'],
    ['en', 'pl-PL', 'en', 'en-US'],
    ['pl', 'de-DE', 'pl', 'pl-PL'],
    ['de', 'pl-PL', 'pl', 'pl-PL'],
  ])('stored %j on a %s system resolves to %s', async (stored, tag, language, locale) => {
    const page = await loadWith(stored, tag);
    expect(page.uiLanguage).toBe(language);
    expect(page.formatLocale).toBe(locale);
    applyDocumentLanguage(document, page.uiLanguage);
    expect(document.documentElement.lang).toBe(language);
  });

  it('English chosen on a Polish system shows dictionary texts in English and the rest in Polish', async () => {
    const page = await loadWith('en', 'pl-PL');
    expect(page.translate('Kolor akcentu')).toBe('Accent colour');
    expect(page.translate('Tekst spoza słownika')).toBe('Tekst spoza słownika');
    expect(page.errorText('Kolejka jest pełna. Wyczyść zakończone zadania.')).toBe('The queue is full. Clear finished tasks.');
  });

  it('a stored change does not alter the running page', async () => {
    const page = await loadWith('pl', 'pl-PL');
    expect(page.setLanguage('en')).toBe(true);
    expect(page.uiLanguage).toBe('pl');
    expect(page.translate('Kolor akcentu')).toBe('Kolor akcentu');
  });
});
