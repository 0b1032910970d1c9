import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import { CrashLogAnalysis } from './CrashLogAnalysis';

let mounted: Mounted | undefined;
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
});

async function pick(file: File | null) {
  mounted = mount(<CrashLogAnalysis />);
  const input = mounted.container.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { configurable: true, value: file ? [file] : [] });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle();
  return {
    input,
    status: mounted.container.querySelector('[role="status"]')?.textContent ?? null,
    hints: [...mounted.container.querySelectorAll('[role="status"] li')].map((item) => item.textContent),
    alert: mounted.container.querySelector('[role="alert"]')?.textContent ?? null,
  };
}

const refusal = 'Nie można odczytać logu lub przekroczono limit 2 MiB.';

describe('crash-log analysis', () => {
  it('takes .txt and .log files under its label', async () => {
    const { input } = await pick(null);
    expect(input.accept).toBe('.txt,.log');
    expect(input.getAttribute('aria-label')).toBe('Plik logu');
    expect(mounted!.container.querySelector('[role="status"]')).toBeNull();
  });

  it('lists the hints of the matching categories and none of the log', async () => {
    const secret = 'player-token-12345';
    const view = await pick(new File([`${secret}\nGLFW error 65543\nAccess is denied`], 'latest.log'));
    expect(view.hints).toEqual([
      'Grafika: sprawdź sterownik i zgodność OpenGL.',
      'Uprawnienia: sprawdź dostęp do folderu instancji lub czy plik nie jest używany przez inny proces.',
    ]);
    expect(view.status).toContain('Wskazówki nie są pewną diagnozą. Zacznij od sprawdzenia gotowości instancji.');
    expect(mounted!.container.textContent).not.toContain(secret);
    expect(view.input.value).toBe('');
  });

  it('says when nothing is recognised, also for an empty file', async () => {
    const view = await pick(new File([''], 'empty.log'));
    expect(view.hints).toEqual([]);
    expect(view.status).toContain('Nie rozpoznano typowej przyczyny. To nie oznacza braku błędu.');
  });

  it('analyses a file of exactly 2 MiB and refuses one byte more', async () => {
    const limit = 2_097_152;
    const tail = 'OutOfMemoryError';
    const exact = await pick(new File(['a'.repeat(limit - tail.length) + tail], 'big.log'));
    expect(exact.hints).toEqual(['Pamięć: sprawdź dostępny RAM i ustawienie instancji.']);
    mounted!.unmount();
    const over = await pick(new File(['a'.repeat(limit - tail.length + 1) + tail], 'big.log'));
    expect(over.alert).toBe(refusal);
    expect(over.status).toBeNull();
  });

  it('refuses a file that cannot be read', async () => {
    const file = new File(['x'], 'gone.log');
    Object.defineProperty(file, 'text', { value: () => Promise.reject(new Error('NotReadableError')) });
    const view = await pick(file);
    expect(view.alert).toBe(refusal);
  });
});
