// The hero block at the top of the home page: the chosen panorama behind the hero's own
// content. In the minimal mode a small button brings the film panorama back.

import type { ReactNode } from 'react';
import type { Panorama } from '../shared/store';
import { translate } from '../shared/translate';
import { HeroPanorama } from './HeroPanorama';

export interface HomeHeroProps {
  panorama: Panorama;
  /** The motion preference, and no game being checked or running. */
  motion: boolean;
  /** Sets the panorama preference (through `updatePreferences`). */
  onChoosePanorama: (panorama: Panorama) => void;
  /** The hero's body: title and actions of the home view. */
  children?: ReactNode;
  /** The skin area on the right of the hero. */
  aside?: ReactNode;
}

export function heroClasses(panorama: Panorama): string {
  if (panorama === 'minimal') return 'hero hero-world hero-minimal';
  if (panorama === 'animated' || panorama === 'still') return 'hero hero-world hero-film';
  return 'hero hero-world';
}

export function HomeHero({ panorama, motion, onChoosePanorama, children, aside }: HomeHeroProps) {
  return (
    <section className={heroClasses(panorama)}>
      <HeroPanorama mode={panorama} motion={motion} />
      <div className="hero-body">
        {children}
        {panorama === 'minimal' && (
          <div className="hero-actions">
            <button type="button" className="ghost small" onClick={() => onChoosePanorama('animated')}>
              {translate('Pokaż filmową panoramę')}
            </button>
          </div>
        )}
      </div>
      {aside}
    </section>
  );
}
