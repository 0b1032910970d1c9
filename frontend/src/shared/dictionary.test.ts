import { existsSync, lstatSync, readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';
import { describe, expect, it } from 'vitest';
import { coreMessages, pageTexts, translationDictionary, type CoreMessageOwner } from './dictionary';
import { cppStringLiterals } from '../testing/cppLiterals';

// The tests run from the page project's folder, beside the native sources.
const pageSourceRoot = resolve(process.cwd(), 'src');
const nativeSourceRoot = resolve(process.cwd(), '..', 'src');

function filesUnder(root: string, keep: (path: string) => boolean): string[] {
  const found: string[] = [];
  const walk = (folder: string) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      const info = lstatSync(path);
      if (info.isDirectory()) walk(path);
      else if (info.isFile() && keep(path)) found.push(path);
    }
  };
  walk(root);
  return found.sort();
}

const allKeys = [...pageTexts.map(([polish]) => polish), ...coreMessages.map(([polish]) => polish)];

describe('translation dictionary', () => {
  it('holds 934 entries with unique keys: 812 page texts and 122 core messages', () => {
    expect(pageTexts).toHaveLength(812);
    expect(coreMessages).toHaveLength(122);
    expect(new Set(allKeys).size).toBe(934);
    expect(translationDictionary.size).toBe(934);
  });

  it('has exactly the listed keys, in the listed order', () => {
    // dictionary-keys.json: every key the program defines, page texts and core messages apart.
    const listed = JSON.parse(readFileSync(join(pageSourceRoot, 'shared', 'dictionary-keys.json'), 'utf8')) as {
      page: string[];
      core: string[];
    };
    expect(pageTexts.map(([polish]) => polish)).toEqual(listed.page);
    expect(coreMessages.map(([polish]) => polish)).toEqual(listed.core);
  });

  it('cannot be changed after load', () => {
    expect(Object.isFrozen(translationDictionary)).toBe(true);
    const map = translationDictionary as Map<string, string>;
    expect(() => map.set('Graj', 'x')).toThrow(TypeError);
    expect(() => map.delete('Graj')).toThrow(TypeError);
    expect(() => map.clear()).toThrow(TypeError);
    expect(translationDictionary.get('Graj')).toBe('Play');
  });

  it('gives every entry an English text with the same outer blanks and typography', () => {
    const outer = (text: string) => [/^\s*/.exec(text)![0], /\s*$/.exec(text)![0]];
    const signs = (text: string) => ['…', '·', '—', '×'].map((sign) => text.split(sign).length - 1);
    const faults = [...pageTexts, ...coreMessages]
      .filter(
        ([polish, english]) =>
          english.trim() === '' ||
          JSON.stringify(outer(polish)) !== JSON.stringify(outer(english)) ||
          JSON.stringify(signs(polish)) !== JSON.stringify(signs(english)),
      )
      .map(([polish]) => polish);
    expect(faults).toEqual([]);
  });

  it('keeps NOLT and the names of outside services in English', () => {
    const names = ['NOLT', 'Microsoft', 'Mojang', 'Modrinth', 'Discord', 'Fabric', 'Quilt', 'Eclipse Temurin', 'Adoptium', 'Windows'];
    const faults = [...pageTexts, ...coreMessages]
      .filter(([polish, english]) => names.some((name) => polish.includes(name) && !english.includes(name)))
      .map(([polish]) => polish);
    expect(faults).toEqual([]);
  });

  it('has an entry for every fixed text the page translates', () => {
    const call = /\btranslate\(\s*(?:'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)")\s*\)/g;
    const sources = filesUnder(pageSourceRoot, (path) => /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path));
    const missing: string[] = [];
    let calls = 0;
    for (const path of sources) {
      for (const match of readFileSync(path, 'utf8').matchAll(call)) {
        const raw = match[1] ?? match[2];
        const text = JSON.parse(`"${raw.replace(/\\'/g, "'").replace(/(?<!\\)"/g, '\\"')}"`) as string;
        calls += 1;
        if (!translationDictionary.has(text)) missing.push(`${relative(pageSourceRoot, path)}: ${text}`);
      }
    }
    expect(calls).toBeGreaterThan(0);
    expect(missing).toEqual([]);
  });
});

describe('core messages in the native sources', () => {
  const nativeExtensions = /\.(?:cpp|cc|cxx|hpp|hh|h|ipp|inc|tpp)$/;
  const present = existsSync(nativeSourceRoot);
  const files = present ? filesUnder(nativeSourceRoot, (path) => nativeExtensions.test(path)) : [];
  const relativePaths = files.map((path) => relative(nativeSourceRoot, path).split(sep).join('/'));
  const literals = new Set(files.flatMap((path) => cppStringLiterals(readFileSync(path, 'utf8'))));
  // A text shared by both loaders is written once with "{}" for the loader's name.
  const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const templates = [...literals]
    .filter((literal) => literal.includes('{}'))
    .map((literal) => new RegExp(`^${literal.split('{}').map(escapeRegExp).join('\\S+')}$`, 'u'));
  const producedBySources = (text: string) => literals.has(text) || templates.some((template) => template.test(text));

  it.skipIf(!present)('are never written with a slightly different text in the native sources', () => {
    // Case, diacritics, blanks, "..." for "…" or a lost full stop: English users would see Polish.
    const loose = (text: string) =>
      text
        .normalize('NFD')
        .replace(/[\u0300-\u036f]/g, '')
        .replace(/ł/g, 'l')
        .replace(/Ł/g, 'L')
        .toLowerCase()
        .replace(/…/g, '...')
        .replace(/\s+/g, ' ')
        .replace(/[.\s]+$/, '');
    const keys = new Map(coreMessages.map(([polish]) => [loose(polish), polish]));
    const nearMisses = [...literals]
      .filter((literal) => !translationDictionary.has(literal) && keys.has(loose(literal)))
      .map((literal) => `${JSON.stringify(literal)} instead of ${JSON.stringify(keys.get(loose(literal)))}`);
    expect(nearMisses).toEqual([]);
  });

  it.skipIf(!present)('are returned verbatim, or by one template, by every native module that exists', () => {
    // A module is there once it has a source file: a header alone only holds a
    // record that other modules read before the module itself is built.
    const ownerPresent = (owner: CoreMessageOwner) =>
      relativePaths.some((path) => path.startsWith(owner) && path.endsWith('.cpp'));
    const missing: string[] = [];
    const pending = new Map<CoreMessageOwner, number>();
    for (const [polish, , owner] of coreMessages) {
      if (producedBySources(polish)) continue;
      if (ownerPresent(owner)) missing.push(`${owner}: ${polish}`);
      else pending.set(owner, (pending.get(owner) ?? 0) + 1);
    }
    if (pending.size > 0) {
      const list = [...pending].map(([owner, count]) => `${owner} (${count})`).join(', ');
      console.info(`Core messages not checked yet, their native modules are not present: ${list}`);
    }
    expect(missing).toEqual([]);
  });
});
