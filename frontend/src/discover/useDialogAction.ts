import { useRef, useState, type RefObject } from 'react';
import { errorText } from '../shared/invoke';
import { useModalFrame } from './useModalFrame';

export interface DialogActionOptions<Kind extends string> {
  closeButton: RefObject<HTMLButtonElement | null>;
  onClose: () => void;
  /** Where the running action is named (null when none runs); the dialog or its opener owns it. */
  setAction: (kind: Kind | null) => void;
}

export interface DialogAction<Kind extends string> {
  /** The failure text of the last action, or "". */
  error: string;
  setError: (text: string) => void;
  /** Closes the dialog unless an action runs. */
  close: () => void;
  /** False once the dialog is gone. */
  shown: RefObject<boolean>;
  /**
   * Runs `work` as the action `kind` unless another action runs, and hands its value
   * to `done`; what arrives after the dialog is gone is dropped.
   */
  perform: <T>(kind: Kind, work: () => Promise<T>, done: (value: T) => void) => Promise<void>;
}

/** One action at a time in a detail dialog, in its modal frame, which cannot close while the action runs. */
export function useDialogAction<Kind extends string>({ closeButton, onClose, setAction }: DialogActionOptions<Kind>): DialogAction<Kind> {
  const [error, setError] = useState('');
  const running = useRef(false);
  const close = () => {
    if (!running.current) onClose();
  };
  const shown = useModalFrame(closeButton, close);

  const perform = async <T>(kind: Kind, work: () => Promise<T>, done: (value: T) => void) => {
    if (running.current) return;
    running.current = true;
    setAction(kind);
    setError('');
    try {
      const value = await work();
      if (shown.current) done(value);
    } catch (failure) {
      if (shown.current) setError(errorText(failure));
    } finally {
      running.current = false;
      // Always cleared: an opener that owns the state outlives the dialog.
      setAction(null);
    }
  };

  return { error, setError, close, shown, perform };
}
