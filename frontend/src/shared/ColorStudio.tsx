// The control in which a colour is picked: a hue/saturation wheel, brightness and
// saturation sliders and a hex field. The owner keeps the colour; the studio keeps an HSV
// state of its own so that a hue picked at brightness 0 survives the trip through black.

import { useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { defaultAccent } from './store';
import { hexToHsv, hsvToHex, isAccentHex, type Hsv } from './theming';
import { translate } from './translate';

export interface ColorStudioProps {
  /** The current colour, "#" and six hexadecimal digits. */
  color: string;
  /** Called with lower-case digits each time the user changes the colour. */
  onChange: (color: string) => void;
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));
const degrees = (radians: number) => (radians * 180) / Math.PI;
const radians = (deg: number) => (deg * Math.PI) / 180;

const wheelLabel = translate('Koło kolorów; strzałki w lewo i prawo zmieniają odcień, w górę i dół nasycenie');

export function ColorStudio({ color, onChange }: ColorStudioProps) {
  const [hsv, setHsvState] = useState<Hsv>(() => hexToHsv(color));
  const [hexText, setHexText] = useState(() => color.toUpperCase());
  const [shownColor, setShownColor] = useState(color);
  // Pointer and key events can arrive faster than renders; they read the latest state here.
  const latest = useRef(hsv);
  const capturedPointer = useRef<number | null>(null);

  const setHsv = (next: Hsv) => {
    latest.current = next;
    setHsvState(next);
  };

  if (color !== shownColor) {
    // A new colour from the owner. Keep the state when it already converts to that colour.
    setShownColor(color);
    if (hsvToHex(latest.current) !== color.toLowerCase()) setHsv(hexToHsv(color));
    setHexText(color.toUpperCase());
  }

  const emit = (next: Hsv) => {
    setHsv(next);
    const hex = hsvToHex(next);
    setHexText(hex.toUpperCase());
    onChange(hex);
  };

  const pick = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const x = (event.clientX - box.left - box.width / 2) / (box.width / 2);
    const y = (event.clientY - box.top - box.height / 2) / (box.height / 2);
    emit({
      h: (degrees(Math.atan2(x, -y)) + 360) % 360,
      s: clamp01(Math.hypot(x, y)),
      v: latest.current.v,
    });
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    capturedPointer.current = event.pointerId;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    pick(event);
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (capturedPointer.current === event.pointerId) pick(event);
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    capturedPointer.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? 15 : 2;
    const { h, s, v } = latest.current;
    const moves: Record<string, Hsv> = {
      ArrowRight: { h: (h + step) % 360, s, v },
      ArrowLeft: { h: (h - step + 360) % 360, s, v },
      ArrowUp: { h, s: clamp01(s + 0.03), v },
      ArrowDown: { h, s: clamp01(s - 0.03), v },
    };
    const next = Object.hasOwn(moves, event.key) ? moves[event.key] : undefined;
    if (!next) return;
    event.preventDefault();
    emit(next);
  };

  const onHexInput = (text: string) => {
    setHexText(text);
    if (!isAccentHex(text)) return;
    setHsv(hexToHsv(text));
    onChange(text.toLowerCase());
  };

  const current = hsvToHex(hsv);
  const hue = Math.round(hsv.h) % 360;
  const saturation = Math.round(hsv.s * 100);
  const brightness = Math.round(hsv.v * 100);

  return (
    <div className="color-studio">
      <div
        className="color-wheel"
        role="slider"
        tabIndex={0}
        aria-label={wheelLabel}
        aria-valuemin={0}
        aria-valuemax={359}
        aria-valuenow={hue}
        aria-valuetext={`${translate('Odcień ')}${Math.round(hsv.h)}°, ${translate('Nasycenie')} ${saturation}%`}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onLostPointerCapture={() => {
          capturedPointer.current = null;
        }}
        onKeyDown={onKeyDown}
      >
        <span className="color-wheel-shade" style={{ opacity: 1 - hsv.v }} />
        <span
          className="wheel-marker"
          style={{
            left: `${50 + Math.sin(radians(hsv.h)) * hsv.s * 50}%`,
            top: `${50 - Math.cos(radians(hsv.h)) * hsv.s * 50}%`,
            background: current,
          }}
        />
      </div>
      <div className="color-tools">
        <div className="accent-preview">
          <span className="accent-swatch" style={{ background: current }} />
          <span>
            <b>{translate('Twój kolor')}</b>
            <small>{translate('Podgląd na żywo')}</small>
          </span>
        </div>
        <label className="color-range">
          <span>
            {translate('Jasność')} <b>{brightness}%</b>
          </span>
          <input
            type="range"
            min={0}
            max={100}
            step={1}
            aria-label={translate('Jasność koloru')}
            value={brightness}
            onChange={(event) => emit({ ...latest.current, v: Number(event.target.value) / 100 })}
          />
        </label>
        <label className="color-range">
          <span>
            {translate('Nasycenie')} <b>{saturation}%</b>
          </span>
          <input
            type="range"
            min={0}
            max={100}
            step={1}
            aria-label={translate('Nasycenie koloru')}
            value={saturation}
            onChange={(event) => emit({ ...latest.current, s: Number(event.target.value) / 100 })}
          />
        </label>
        <label className="hex-control">
          <span>{translate('Kod HEX')}</span>
          <input
            type="text"
            aria-label={translate('Kod HEX')}
            maxLength={7}
            spellCheck={false}
            value={hexText}
            onChange={(event) => onHexInput(event.target.value)}
            onBlur={() => setHexText(hsvToHex(latest.current).toUpperCase())}
          />
        </label>
        <button type="button" className="ghost" onClick={() => emit(hexToHsv(defaultAccent))}>
          {translate('Przywróć domyślny')}
        </button>
      </div>
    </div>
  );
}
