// Runs every page end-to-end file (e2e/*.e2e.mjs) with node's test runner and exits
// non-zero when any test fails. Without a page build to serve it exits 77 (skipped),
// which scripts/test counts as a failure under CI=true.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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

// Under CI=true a skipped test or suite fails the run: a second report in TAP
// form names them.
const strict = process.env.CI === 'true' || process.env.CI === '1';
const tap = strict ? join(mkdtempSync(join(tmpdir(), 'nolt-page-e2e-')), 'report.tap') : '';
const reporters = ['--test-reporter=spec', '--test-reporter-destination=stdout'];
if (strict) reporters.push('--test-reporter=tap', `--test-reporter-destination=${tap}`);
const run = spawnSync(process.execPath, ['--test', ...reporters, ...files], { stdio: 'inherit' });
if (strict && run.status === 0) {
  const skipped = readFileSync(tap, 'utf8').split('\n').filter((line) => /^\s*ok \d+ - .* # SKIP\b/.test(line));
  rmSync(dirname(tap), { recursive: true, force: true });
  if (skipped.length > 0) {
    console.error(`page e2e: ${skipped.length} skipped under CI=true:\n${skipped.map((line) => line.trim()).join('\n')}`);
    process.exit(1);
  }
}
process.exit(run.status ?? 1);
