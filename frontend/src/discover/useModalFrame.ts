import { useEffect, useRef, type RefObject } from 'react';

/**
 * What every detail dialog does while it is open: the page behind it does not
 * scroll, the close button takes the focus, and Escape asks `close` (which may
 * refuse while an action runs). The returned flag is false once the dialog is
 * gone, so answers that arrive later are dropped.
 */
export function useModalFrame(closeButton: RefObject<HTMLButtonElement | null>, close: () => void): RefObject<boolean> {
  const shown = useRef(false);
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    shown.current = true;
    const before = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      shown.current = false;
      document.body.style.overflow = before;
      document.removeEventListener('keydown', onKey);
    };
  }, []);
  return shown;
}
