// The root component's hold on the page store: read once before the first render, saved
// after the first render and after every change, with the failure flag the shell shows
// as its storage warning. A refused save never touches the stored text.

import { useEffect, useState } from 'react';
import { loadProfileStore, saveProfileStore, storeSavesAreHeld, type ProfileStore } from './store';

function pageLocalStorage(): Storage {
  return window.localStorage;
}

export interface ProfileStoreState {
  store: ProfileStore;
  /** Replace the record with a new object; the old one is never changed in place. */
  setStore: (update: (current: ProfileStore) => ProfileStore) => void;
  /** True while the latest save failed. */
  storageFailed: boolean;
}

export function useProfileStore(storage: () => Storage = pageLocalStorage): ProfileStoreState {
  const [store, setStoreState] = useState(() => loadProfileStore(storage));
  const [storageFailed, setStorageFailed] = useState(false);

  useEffect(() => {
    if (storeSavesAreHeld()) return;
    try {
      saveProfileStore(storage(), store);
      setStorageFailed(false);
    } catch {
      // The error's own text is never shown; the warning banner says what matters.
      setStorageFailed(true);
    }
  }, [store, storage]);

  return { store, setStore: setStoreState, storageFailed };
}
