// Test-only: an in-memory Storage whose writes can be made to fail, and skin pictures.

export class MemoryStorage implements Storage {
  readonly items = new Map<string, string>();
  /** Keys whose setItem throws, as a full storage would. */
  readonly refuse = new Set<string>();
  writes: string[] = [];

  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.items.set(key, value);
  }

  get length(): number {
    return this.items.size;
  }

  clear(): void {
    this.items.clear();
  }

  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.writes.push(`-${key}`);
    this.items.delete(key);
  }

  setItem(key: string, value: string): void {
    this.writes.push(key);
    if (this.refuse.has(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, String(value));
  }

  snapshot(): Record<string, string> {
    return Object.fromEntries(this.items);
  }
}

/** Base64 of the smallest file the skin rule accepts: PNG signature and a 64-wide header. */
export function skinPng(height: number, width = 64): string {
  const bytes = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82];
  const word = (value: number) => [(value >>> 24) & 255, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
  bytes.push(...word(width), ...word(height), 8, 6, 0, 0, 0, 0, 0, 0, 0);
  return btoa(String.fromCharCode(...bytes));
}
