// A collapsible section. Its content exists only while it is open, so a view inside a
// fold starts working when the fold is opened and loses its state when it is closed.

import { useState, type ReactNode } from 'react';

export interface FoldProps {
  title: ReactNode;
  children?: ReactNode;
}

export function Fold({ title, children }: FoldProps) {
  const [open, setOpen] = useState(false);
  return (
    <details className="ux-fold" open={open} onToggle={(event) => setOpen(event.currentTarget.open)}>
      <summary>{title}</summary>
      <div className="ux-fold-body">{open ? children : null}</div>
    </details>
  );
}
