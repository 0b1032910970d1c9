// The one toast: a new text replaces the shown one at once and stays 3.5 s; the same
// text raised again while shown changes nothing, so its time is not extended.

import { useCallback, useEffect, useState } from 'react';

export const toastMs = 3500;

export function useToast(): [toast: string, showToast: (text: string) => void] {
  const [toast, setToast] = useState('');

  useEffect(() => {
    if (toast === '') return;
    const timer = setTimeout(() => setToast(''), toastMs);
    return () => clearTimeout(timer);
  }, [toast]);

  const showToast = useCallback((text: string) => setToast(text), []);
  return [toast, showToast];
}
