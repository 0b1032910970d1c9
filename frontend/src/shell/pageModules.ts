// The views the page groups offer (see viewProps.ts). Each group's index module is
// picked up when the page is built, whatever the group's folder is called; a group that
// has none yet offers nothing.

import type { CatalogSource, DialogBody, ModalKind, PageModule, PageView } from './viewProps';
import type { PageId } from './pages';

const found = import.meta.glob<PageModule>('../*/index.{ts,tsx}', {
  eager: true,
  import: 'pageModule',
});

export const pageModules: readonly PageModule[] = Object.keys(found)
  .sort()
  .map((path) => found[path])
  .filter((module): module is PageModule => typeof module === 'object' && module !== null);

/** The first view offered for a page, if any. */
export function viewFor(page: PageId, modules: readonly PageModule[] = pageModules): PageView | undefined {
  for (const module of modules) {
    const view = module.views?.[page];
    if (view) return view;
  }
  return undefined;
}

export function dialogBodyFor(kind: Exclude<ModalKind, 'delete'>, modules: readonly PageModule[] = pageModules): DialogBody | undefined {
  for (const module of modules) {
    const body = module.dialogs?.[kind];
    if (body) return body;
  }
  return undefined;
}

/** Until the catalog's own module exists the shell holds no catalog and cannot fetch one. */
const noCatalog: CatalogSource = {
  loadCached: () => null,
  refresh: () => Promise.reject(new Error('')),
};

export function catalogSourceOf(modules: readonly PageModule[] = pageModules): CatalogSource {
  return modules.find((module) => module.catalogSource)?.catalogSource ?? noCatalog;
}
