// Replaces the whole page with a recovery screen when rendering fails below it. The
// failed state lasts until the page is reloaded; nothing is logged or stored.

import { Component, type ReactNode } from 'react';
import { translate } from '../shared/translate';

export interface ErrorBoundaryProps {
  children?: ReactNode;
  reload?: () => void;
}

interface ErrorBoundaryState {
  failed: boolean;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { failed: false };

  static getDerivedStateFromError(): ErrorBoundaryState {
    return { failed: true };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const reload = this.props.reload ?? (() => window.location.reload());
    return (
      <main className="app-failure" role="alert">
        <section className="panel">
          <h1>{translate('Interfejs napotkał błąd')}</h1>
          <p>{translate('Spróbuj ponownie załadować NOLT. Nie usuwamy ustawień ani plików gry.')}</p>
          <button type="button" className="primary" onClick={reload}>
            {translate('Załaduj ponownie')}
          </button>
        </section>
      </main>
    );
  }
}
