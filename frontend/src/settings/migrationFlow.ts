// The two actions of the migration panel. Export writes the stored data to a file; import
// checks a chosen file, asks the user, saves a copy of the current data, merges the file
// into storage (undone on a failed write) and reloads the page.

import { holdStoreSaves } from '../shared/store';
import { translate } from '../shared/translate';
import { downloadTextFile } from './download';
import {
  applyMigration,
  beforeMigrationFileName,
  buildMigrationFile,
  MigrationError,
  migrationFileName,
  migrationSizeLimit,
  readMigrationFile,
} from './migration';

export interface MigrationEnvironment {
  storage: () => Storage;
  /** Asks the user; true to go on. */
  confirm: (question: string) => boolean;
  download: (text: string, fileName: string) => void;
  reload: () => void;
}

export const pageMigrationEnvironment: MigrationEnvironment = {
  storage: () => window.localStorage,
  confirm: (question) => window.confirm(question),
  download: downloadTextFile,
  reload: () => window.location.reload(),
};

/** Exports the stored data; returns the message the panel shows. */
export function exportMigration(environment: MigrationEnvironment = pageMigrationEnvironment): string {
  try {
    environment.download(buildMigrationFile(environment.storage()), migrationFileName);
    return translate('Zachowaj plik migracji w bezpiecznym miejscu.');
  } catch {
    return translate('Eksport migracji nie powiódł się.');
  }
}

export type ImportOutcome = 'imported' | 'declined' | 'failed';

/**
 * Imports a chosen migration file. Nothing is written before the file passed every check,
 * the user agreed and the copy of the current data was offered.
 */
export async function importMigration(
  file: Blob,
  environment: MigrationEnvironment = pageMigrationEnvironment,
): Promise<ImportOutcome> {
  try {
    if (file.size > migrationSizeLimit) throw new MigrationError('size');
    const incoming = readMigrationFile(await file.text());
    const question = translate(
      'Zaimportować profile z zachowaniem identyfikatorów? Istniejące profile i skiny o tych samych ID pozostaną bez zmian. Ustawienia wyglądu zostaną przeniesione. Najpierw zachowaj kopię bieżących ustawień.',
    );
    if (!environment.confirm(question)) return 'declined';
    const storage = environment.storage();
    environment.download(buildMigrationFile(storage), beforeMigrationFileName);
    holdStoreSaves(true);
    try {
      applyMigration(storage, incoming);
    } catch (failure) {
      holdStoreSaves(false);
      throw failure;
    }
  } catch {
    return 'failed';
  }
  environment.reload();
  return 'imported';
}
