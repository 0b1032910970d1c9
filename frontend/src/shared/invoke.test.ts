import { afterEach, describe, expect, it, vi } from 'vitest';
import { errorTextIn, invokeCommand } from './invoke';

describe('invokeCommand', () => {
  afterEach(() => {
    delete window.__NOLT_SHELL__;
  });

  it('hands name, arguments and options to the shell unchanged and returns its promise', async () => {
    const reply = Promise.resolve({ state: 'idle' });
    const invoke = vi.fn((_cmd: string, _args: Record<string, unknown>, _options?: unknown) => reply);
    window.__NOLT_SHELL__ = { invoke };
    const args = { id: 'abc', allowMods: true, profile: { ram: 4 } };
    const options = { marker: 1 };
    const result = invokeCommand('nolt_game_launch', args, options);
    expect(result).toBe(reply);
    await expect(result).resolves.toEqual({ state: 'idle' });
    expect(invoke).toHaveBeenCalledWith('nolt_game_launch', args, options);
    expect(invoke.mock.calls[0][1]).toBe(args);
  });

  it('sends an empty object when called without arguments', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__NOLT_SHELL__ = { invoke };
    await expect(invokeCommand('nolt_queue_clear')).resolves.toBeNull();
    expect(invoke).toHaveBeenCalledWith('nolt_queue_clear', {}, undefined);
  });

  it('passes the core error string through as the rejection', async () => {
    window.__NOLT_SHELL__ = { invoke: () => Promise.reject('Najpierw zamknij Minecraft.') };
    await expect(invokeCommand('nolt_account_sign_in', {})).rejects.toBe('Najpierw zamknij Minecraft.');
  });

  it('looks the shell up at each call: outside the shell the promise rejects instead of throwing', async () => {
    const call = invokeCommand('nolt_game_status');
    await expect(call).rejects.toBeInstanceOf(TypeError);
    const invoke = vi.fn(() => Promise.resolve(1));
    window.__NOLT_SHELL__ = { invoke };
    await expect(invokeCommand('nolt_game_status')).resolves.toBe(1);
  });

  it('rejects when the shell function itself throws', async () => {
    window.__NOLT_SHELL__ = {
      invoke: () => {
        throw new Error('channel closed');
      },
    };
    await expect(invokeCommand('nolt_game_status')).rejects.toThrow('channel closed');
  });
});

describe('errorText', () => {
  class ShellError extends Error {
    override name = 'ShellError';
  }
  const unconvertible = Object.create(null) as object;

  // [value, English, Polish]
  const cases: [string, unknown, string, string][] = [
    ['null', null, '', ''],
    ['undefined', undefined, '', ''],
    ['a core message', 'Najpierw zamknij Minecraft.', 'Close Minecraft first.', 'Najpierw zamknij Minecraft.'],
    ['a core status text', 'Pobieranie manifestu i indeksu zasobów…', 'Downloading the manifest and asset index…', 'Pobieranie manifestu i indeksu zasobów…'],
    [
      'the SHA-256 prefix with its file',
      'Niezgodna suma SHA-256 pliku: saves/World/level.dat',
      'SHA-256 mismatch for file: saves/World/level.dat',
      'Niezgodna suma SHA-256 pliku: saves/World/level.dat',
    ],
    ['the SHA-256 prefix with nothing after it', 'Niezgodna suma SHA-256 pliku: ', 'SHA-256 mismatch for file: ', 'Niezgodna suma SHA-256 pliku: '],
    ['an error object with a Polish key', new Error('Odpowiedź jest zbyt duża.'), 'Response is too large.', 'Error: Odpowiedź jest zbyt duża.'],
    ['an error object already in English', new Error('Response is too large.'), 'Error: Response is too large.', 'Error: Response is too large.'],
    ['an error object of another type', new TypeError('Odpowiedź jest zbyt duża.'), 'TypeError: Odpowiedź jest zbyt duża.', 'TypeError: Odpowiedź jest zbyt duża.'],
    ['a custom error type keeps its name', new ShellError('boom'), 'ShellError: boom', 'ShellError: boom'],
    ['an "Error: " text with a key', 'Error: Logowanie anulowane.', 'Sign-in cancelled.', 'Error: Logowanie anulowane.'],
    ['an "Error: " text without a key', 'Error: Nie znaleziono pliku x.', 'Error: Nie znaleziono pliku x.', 'Error: Nie znaleziono pliku x.'],
    ['"Error: " before the SHA-256 prefix is not a prefix match', 'Error: Niezgodna suma SHA-256 pliku: a', 'Error: Niezgodna suma SHA-256 pliku: a', 'Error: Niezgodna suma SHA-256 pliku: a'],
    ['an extra trailing blank', 'Najpierw zamknij Minecraft. ', 'Najpierw zamknij Minecraft. ', 'Najpierw zamknij Minecraft. '],
    ['a leading blank', ' Najpierw zamknij Minecraft.', ' Najpierw zamknij Minecraft.', ' Najpierw zamknij Minecraft.'],
    ['different letter case', 'najpierw zamknij minecraft.', 'najpierw zamknij minecraft.', 'najpierw zamknij minecraft.'],
    ['a message with a variable part', 'Serwer zwrócił HTTP 503.', 'Serwer zwrócił HTTP 503.', 'Serwer zwrócił HTTP 503.'],
    ['a part of a key', 'Najpierw zamknij', 'Najpierw zamknij', 'Najpierw zamknij'],
    ['a prototype name', 'constructor', 'constructor', 'constructor'],
    ['a number', 42, '42', '42'],
    ['a value without a string form', unconvertible, '[object Object]', '[object Object]'],
    ['the shell\'s own English texts', 'Command nolt_x not allowed by ACL', 'Command nolt_x not allowed by ACL', 'Command nolt_x not allowed by ACL'],
    ['a self-mapped entry', 'Minecraft', 'Minecraft', 'Minecraft'],
  ];

  it.each(cases)('%s', (_name, value, english, polish) => {
    expect(errorTextIn('en', value)).toBe(english);
    expect(errorTextIn('pl', value)).toBe(polish);
  });
});
