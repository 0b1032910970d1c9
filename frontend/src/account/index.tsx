// The account group: the account page ("profile") and the security page of the settings.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { AccountPage, type AccountMode } from './AccountPage';

function accountView(mode: AccountMode) {
  return function AccountView(props: PageViewProps) {
    return <AccountPage mode={mode} onShowSecurity={() => props.navigateTo('security')} onShowAccount={() => props.navigateTo('profile')} />;
  };
}

export const pageModule: PageModule = { views: { profile: accountView('account'), security: accountView('security') } };
