import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './shell/App';
import { applyDocumentLanguage, takeStartPage } from './shared/translate';
import './shell/app.css';

applyDocumentLanguage();
const startPage = takeStartPage();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App startPage={startPage} />
    </StrictMode>,
  );
}
