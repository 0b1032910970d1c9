// The page's only way into the native core, and the display form of what comes back.

import { translateIn, uiLanguage, type Language } from './translate';

/** Command arguments: the command's camelCase argument names and their JSON values. */
export type CommandArgs = Record<string, unknown>;

type ShellInvoke = (cmd: string, args: CommandArgs, options?: unknown) => Promise<unknown>;

declare global {
  interface Window {
    /** Injected by the native shell into its own pages only. */
    __NOLT_SHELL__?: { invoke: ShellInvoke };
  }
}

/**
 * Calls a native command. The three values go to the shell unchanged; the promise settles
 * with the command's JSON result or is rejected with its error (a Polish message string).
 * The shell's function is looked up at each call, so outside the shell the call rejects.
 */
export function invokeCommand<T = unknown>(cmd: string, args: CommandArgs = {}, options?: unknown): Promise<T> {
  try {
    // Deliberately unguarded: a missing shell fails here and becomes the rejection.
    const shell = window.__NOLT_SHELL__ as { invoke: ShellInvoke };
    return shell.invoke(cmd, args, options) as Promise<T>;
  } catch (failure) {
    return Promise.reject(failure);
  }
}

const sha256MismatchPrefix = 'Niezgodna suma SHA-256 pliku: ';
const sha256MismatchEnglish = 'SHA-256 mismatch for file: ';
const errorPrefix = 'Error: ';

function textOf(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  try {
    // An error object reads "TypeName: message", as its own toString gives it.
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** `errorText` for a given language; see `errorText`. */
export function errorTextIn(language: Language, value: unknown): string {
  const text = textOf(value);
  if (language === 'pl') return text;
  const whole = translateIn(language, text);
  if (whole !== text) return whole;
  if (text.startsWith(sha256MismatchPrefix)) {
    return sha256MismatchEnglish + text.slice(sha256MismatchPrefix.length);
  }
  if (text.startsWith(errorPrefix)) {
    const rest = text.slice(errorPrefix.length);
    const translated = translateIn(language, rest);
    if (translated !== rest) return translated;
  }
  return text;
}

/**
 * The text a user sees for an error or a Polish status message from the core, in the
 * page's language. Never fails; a text without a dictionary entry stays Polish.
 */
export function errorText(value: unknown): string {
  return errorTextIn(uiLanguage, value);
}
