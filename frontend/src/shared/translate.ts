// The page language. Every text is written in Polish; in English each text is looked up
// in the dictionary when it is shown. The choice is resolved once when the script loads
// and stays fixed until the page is loaded again, so a change of language reloads the page.

import { translationDictionary } from './dictionary';

export type Language = 'pl' | 'en';
export type LanguageChoice = Language | 'system';
export type FormatLocale = 'pl-PL' | 'en-US';

export const localeStorageKey = 'nolt.locale.v1';
export const openSettingsOnceKey = 'nolt.open-settings-once';

function isLanguageChoice(value: unknown): value is LanguageChoice {
  return value === 'pl' || value === 'en' || value === 'system';
}

function pageLocalStorage(): Storage {
  return window.localStorage;
}

function pageSessionStorage(): Storage {
  return window.sessionStorage;
}

/** The stored choice; a missing key, an unreadable storage or any other value is "system". */
export function readStoredLanguage(storage: () => Storage = pageLocalStorage): LanguageChoice {
  try {
    const value = storage().getItem(localeStorageKey);
    return isLanguageChoice(value) ? value : 'system';
  } catch {
    return 'system';
  }
}

/** "pl" when the web view's language tag begins with "pl", else "en" (also without a navigator). */
export function systemLanguageOf(tag: string | undefined | null): Language {
  return typeof tag === 'string' && tag.toLowerCase().startsWith('pl') ? 'pl' : 'en';
}

function navigatorLanguage(): string | undefined {
  return typeof navigator === 'undefined' ? undefined : navigator.language;
}

export function resolveLanguage(choice: LanguageChoice, systemLanguage: Language): Language {
  return choice === 'system' ? systemLanguage : choice;
}

export function formatLocaleFor(language: Language): FormatLocale {
  return language === 'pl' ? 'pl-PL' : 'en-US';
}

export const storedLanguage: LanguageChoice = readStoredLanguage();
export const systemLanguage: Language = systemLanguageOf(navigatorLanguage());
/** The language of this page load, "pl" or "en". */
export const uiLanguage: Language = resolveLanguage(storedLanguage, systemLanguage);
/** The locale views pass when they format numbers and dates. */
export const formatLocale: FormatLocale = formatLocaleFor(uiLanguage);

/** The dictionary's English for `text` when `language` is English, otherwise `text` itself. */
export function translateIn(language: Language, text: string): string {
  if (language !== 'en') return text;
  // A Map answers only its own entries, so names such as "constructor" are never keys.
  return translationDictionary.get(text) ?? text;
}

/** The text in the page's language. Fixed texts of every view go through this at render time. */
export function translate(text: string): string {
  return translateIn(uiLanguage, text);
}

/** Sets the document's language attribute; called before the first render. */
export function applyDocumentLanguage(doc: Document = document, language: Language = uiLanguage): void {
  doc.documentElement.lang = language;
}

/**
 * Stores a new language choice and asks the next page load to open the settings page once.
 * It does not change the running page; the caller reloads it. False when nothing was stored.
 */
export function setLanguage(
  choice: string,
  local: () => Storage = pageLocalStorage,
  session: () => Storage = pageSessionStorage,
): boolean {
  if (!isLanguageChoice(choice)) return false;
  try {
    local().setItem(localeStorageKey, choice);
  } catch {
    return false;
  }
  try {
    session().setItem(openSettingsOnceKey, '1');
  } catch {
    // Without the flag the next load simply opens the home page.
  }
  return true;
}

/** `setLanguage`, then a reload when the choice was stored. Returns what `setLanguage` returned. */
export function changeLanguage(choice: string, reload: () => void = () => window.location.reload()): boolean {
  const stored = setLanguage(choice);
  if (stored) reload();
  return stored;
}

export type StartPage = 'settings' | 'home';

/**
 * The first page of this load: "settings" once after a language change (the flag is
 * consumed), "home" otherwise and on any storage failure.
 */
export function takeStartPage(session: () => Storage = pageSessionStorage): StartPage {
  try {
    const storage = session();
    if (storage.getItem(openSettingsOnceKey) !== '1') return 'home';
    storage.removeItem(openSettingsOnceKey);
    return 'settings';
  } catch {
    return 'home';
  }
}
