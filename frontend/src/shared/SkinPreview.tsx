// A small front picture of a stored skin, with its overlay, for lists and the home page.

import { useEffect, useRef, useState } from 'react';
import type { SkinData } from '../shell/records';
import { decodeSkin, drawFlatPicture, textureCanvas } from './skinCanvas';
import { flatHeight, flatWidth } from './skinLayout';
import { translate } from './translate';

export function SkinPreview({ skin, className }: { skin: SkinData; className?: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let current = true;
    setFailed(false);
    decodeSkin(skin.png, translate('Nie można wyświetlić skina.')).then(
      (pixels) => {
        if (!current || canvas.current === null) return;
        try {
          drawFlatPicture(canvas.current, textureCanvas(pixels), pixels.height, 'front', skin.slim, true);
        } catch {
          setFailed(true);
        }
      },
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [skin.png, skin.slim]);

  if (failed) return <span className="skin-preview-failed muted">{translate('Nie można wyświetlić skina.')}</span>;
  return (
    <canvas
      ref={canvas}
      className={`skin-preview pixel-art${className ? ` ${className}` : ''}`}
      width={flatWidth}
      height={flatHeight}
      role="img"
      aria-label={translate('Skin z przodu')}
    />
  );
}
