import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './shell/AppShell';
import { ErrorBoundary } from './shell/ErrorBoundary';
import { applyDocumentLanguage, takeStartPage } from './shared/translate';
import './styles/app.css';

applyDocumentLanguage();
const startPage = takeStartPage();

const root = document.getElementById('root');
if (root) {
  // A failure the boundary catches is shown on its screen and nowhere else.
  createRoot(root, { onCaughtError: () => undefined }).render(
    <StrictMode>
      <ErrorBoundary>
        <AppShell startPage={startPage} />
      </ErrorBoundary>
    </StrictMode>,
  );
}
