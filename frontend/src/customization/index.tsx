// The customization group: the skin editor on the "customization" page.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { SkinEditor } from './SkinEditor';

function CustomizationView(props: PageViewProps) {
  return (
    <SkinEditor
      activeSkin={props.activeSkin}
      accountSkin={props.accountSkin}
      setActiveSkin={props.setActiveSkin}
      setAccountSkin={props.setAccountSkin}
    />
  );
}

export const pageModule: PageModule = { views: { customization: CustomizationView } };
