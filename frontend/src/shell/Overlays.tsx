// The pieces above the pages: the one toast and the host of the one modal dialog.

import type { ReactNode } from 'react';
import { Icon } from '../shared/Icon';
import { translate } from '../shared/translate';
import type { ModalKind } from './viewProps';

export function Toast({ text }: { text: string }) {
  if (text === '') return null;
  return (
    <div className="toast" role="status">
      <Icon name="check" />
      <span>{text}</span>
    </div>
  );
}

const dialogTitles: Record<ModalKind, string> = {
  new: translate('Nowa instancja'),
  edit: translate('Edytuj instancję'),
  delete: translate('Usuń profil'),
  info: translate('Gotowość do uruchomienia'),
};

export interface DialogFrameProps {
  kind: ModalKind;
  saving: boolean;
  onClose: () => void;
  children?: ReactNode;
}

/** The backdrop, the panel and its head; the body comes from the dialog's owner. */
export function DialogFrame({ kind, saving, onClose, children }: DialogFrameProps) {
  const close = () => {
    if (!saving) onClose();
  };
  return (
    <div className="modal-backdrop" onClick={close}>
      <div
        className="modal panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby="modal-title"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="panel-head">
          <h2 id="modal-title">{dialogTitles[kind]}</h2>
          <button type="button" className="icon-button" aria-label={translate('Zamknij')} disabled={saving} onClick={close}>
            <Icon name="close" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

export interface DeleteConfirmationProps {
  name: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteConfirmation({ name, onCancel, onConfirm }: DeleteConfirmationProps) {
  return (
    <>
      <p>
        {translate('Czy usunąć profil')} <b>{name}</b>
        {translate('? Usuwamy tylko wpis profilu. Folder na dysku, światy i mody pozostają.')}
      </p>
      <div className="modal-actions">
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('Anuluj')}
        </button>
        <button type="button" className="danger" onClick={onConfirm}>
          {translate('Usuń profil')}
        </button>
      </div>
    </>
  );
}
