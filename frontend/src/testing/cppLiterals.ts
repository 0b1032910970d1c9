// Test-only: the string literals of a C++ source, as the compiler sees their text.
// Adjacent literals are joined, escapes and raw strings decoded, comments and character
// literals skipped, so a message split over lines or written with escapes still matches.

const identifierStart = /[A-Za-z_]/;
const identifierChar = /[A-Za-z0-9_]/;
const stringPrefix = /^(?:u8|u|U|L)?$/;
const rawPrefix = /^(?:u8|u|U|L)?R$/;
const simpleEscapes: Record<string, number> = {
  n: 0x0a,
  t: 0x09,
  r: 0x0d,
  a: 0x07,
  b: 0x08,
  f: 0x0c,
  v: 0x0b,
  '\\': 0x5c,
  "'": 0x27,
  '"': 0x22,
  '?': 0x3f,
};

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

function codePointBytes(codePoint: number): number[] {
  if (codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return [0xef, 0xbf, 0xbd];
  return [...encoder.encode(String.fromCodePoint(codePoint))];
}

class Lexer {
  private at = 0;
  private pending: string | null = null;
  readonly literals: string[] = [];

  constructor(private readonly text: string) {}

  run(): string[] {
    const { text } = this;
    while (this.at < text.length) {
      const c = text[this.at];
      if (c === '/' && text[this.at + 1] === '/') this.skipLineComment();
      else if (c === '/' && text[this.at + 1] === '*') this.skipBlockComment();
      else if (/\s/.test(c)) this.at += 1;
      else if (c === '\\' && (text[this.at + 1] === '\n' || text[this.at + 1] === '\r')) this.at += 2;
      else if (c === '"') this.stringLiteral();
      else if (c === "'") this.charLiteral();
      else if (identifierStart.test(c)) this.identifier();
      else if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(text[this.at + 1] ?? ''))) this.number();
      else {
        this.flush();
        this.at += 1;
      }
    }
    this.flush();
    return this.literals;
  }

  private flush(): void {
    if (this.pending !== null) this.literals.push(this.pending);
    this.pending = null;
  }

  private skipLineComment(): void {
    const end = this.text.indexOf('\n', this.at);
    this.at = end < 0 ? this.text.length : end + 1;
  }

  private skipBlockComment(): void {
    const end = this.text.indexOf('*/', this.at + 2);
    this.at = end < 0 ? this.text.length : end + 2;
  }

  private identifier(): void {
    const start = this.at;
    while (this.at < this.text.length && identifierChar.test(this.text[this.at])) this.at += 1;
    const word = this.text.slice(start, this.at);
    const next = this.text[this.at];
    if (next === '"' && rawPrefix.test(word)) this.rawLiteral();
    else if (next === '"' && stringPrefix.test(word)) this.stringLiteral();
    else if (next === "'" && stringPrefix.test(word)) this.charLiteral();
    else this.flush();
  }

  private number(): void {
    this.flush();
    const { text } = this;
    this.at += 1;
    while (this.at < text.length) {
      const c = text[this.at];
      if (/[eEpP]/.test(c) && /[+-]/.test(text[this.at + 1] ?? '')) this.at += 2;
      else if (/[A-Za-z0-9_.]/.test(c)) this.at += 1;
      else if (c === "'" && /[A-Za-z0-9]/.test(text[this.at + 1] ?? '')) this.at += 1; // digit separator
      else break;
    }
  }

  private charLiteral(): void {
    this.flush();
    this.at += 1;
    while (this.at < this.text.length && this.text[this.at] !== "'" && this.text[this.at] !== '\n') {
      this.at += this.text[this.at] === '\\' ? 2 : 1;
    }
    this.at += 1;
  }

  private append(value: string): void {
    this.pending = (this.pending ?? '') + value;
    // A user-defined suffix ("..."sv) belongs to the literal.
    while (this.at < this.text.length && identifierChar.test(this.text[this.at])) this.at += 1;
  }

  private rawLiteral(): void {
    const { text } = this;
    const open = text.indexOf('(', this.at + 1);
    const delimiter = text.slice(this.at + 1, open);
    const close = text.indexOf(`)${delimiter}"`, open + 1);
    if (open < 0 || close < 0) {
      this.at = text.length;
      return;
    }
    this.at = close + delimiter.length + 2;
    this.append(text.slice(open + 1, close));
  }

  private stringLiteral(): void {
    const { text } = this;
    const bytes: number[] = [];
    this.at += 1;
    while (this.at < text.length) {
      const c = text[this.at];
      if (c === '"' || c === '\n') break;
      if (c !== '\\') {
        const codePoint = text.codePointAt(this.at)!;
        bytes.push(...encoder.encode(String.fromCodePoint(codePoint)));
        this.at += codePoint > 0xffff ? 2 : 1;
        continue;
      }
      this.escape(bytes);
    }
    this.at += 1;
    this.append(decoder.decode(new Uint8Array(bytes)));
  }

  private escape(bytes: number[]): void {
    const { text } = this;
    const kind = text[this.at + 1] ?? '';
    this.at += 2;
    if (kind === '\n') return; // line splice
    if (kind === '\r') {
      if (text[this.at] === '\n') this.at += 1;
      return;
    }
    if (Object.hasOwn(simpleEscapes, kind)) {
      bytes.push(simpleEscapes[kind]);
      return;
    }
    if (/[0-7]/.test(kind)) {
      let digits = kind;
      while (digits.length < 3 && /[0-7]/.test(text[this.at] ?? '')) digits += text[this.at++];
      bytes.push(parseInt(digits, 8) & 0xff);
      return;
    }
    if (kind === 'x') {
      let digits = '';
      while (/[0-9a-fA-F]/.test(text[this.at] ?? '')) digits += text[this.at++];
      bytes.push(parseInt(digits || '0', 16) & 0xff);
      return;
    }
    if (kind === 'u' || kind === 'U') {
      const length = kind === 'u' ? 4 : 8;
      const digits = text.slice(this.at, this.at + length);
      this.at += length;
      bytes.push(...codePointBytes(parseInt(digits, 16)));
      return;
    }
    bytes.push(...encoder.encode(kind));
  }
}

export function cppStringLiterals(source: string): string[] {
  return new Lexer(source).run();
}
