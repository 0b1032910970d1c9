// Runs every page end-to-end file (e2e/*.e2e.mjs) with node's test runner and exits
// non-zero when any test fails. Without a page build to serve it exits 77 (skipped).

import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.NOLT_PAGE_DIR;
if (pageDir && !existsSync(join(pageDir, 'index.html'))) {
  console.log(`page e2e: no page build in ${pageDir}; run npm run build first`);
  process.exit(77);
}

const only = process.argv.slice(2);
const files = readdirSync(here)
  .filter((name) => name.endsWith('.e2e.mjs'))
  .filter((name) => only.length === 0 || only.some((wanted) => name.includes(wanted)))
  .sort()
  .map((name) => join(here, name));
if (files.length === 0) {
  console.error('page e2e: no test files');
  process.exit(1);
}

const run = spawnSync(process.execPath, ['--test', '--test-reporter=spec', ...files], { stdio: 'inherit' });
process.exit(run.status ?? 1);
