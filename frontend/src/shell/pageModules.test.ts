import { existsSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { pageModules, viewFor } from './pageModules';

const sourceRoot = resolve(process.cwd(), 'src');

describe('page groups', () => {
  it('are every folder of the page sources with an index module, whatever its name', async () => {
    const folders = readdirSync(sourceRoot, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => entry.name)
      .filter((name) => ['index.ts', 'index.tsx'].some((file) => existsSync(join(sourceRoot, name, file))));
    expect(folders).toEqual(expect.arrayContaining(['account', 'customization', 'home', 'settings']));
    for (const folder of folders) {
      const module = (await import(`../${folder}/index.tsx`).catch(() => import(`../${folder}/index.ts`))) as { pageModule?: unknown };
      expect(pageModules, folder).toContain(module.pageModule);
    }
  });

  it('offer the account, security and customization views', () => {
    for (const page of ['profile', 'security', 'customization'] as const) expect(viewFor(page), page).toBeDefined();
  });
});
