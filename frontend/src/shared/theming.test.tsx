import { afterEach, describe, expect, it } from 'vitest';
import { useState } from 'react';
import { ColorStudio } from './ColorStudio';
import { accentInk, accentProperties, hexToHsv, hsvToHex, isAccentHex, relativeLuminance, visibleAccent } from './theming';
import { dispatch, mount, typeInto, type Mounted } from '../testing/render';

const contrast = (hex: string) => (relativeLuminance(hex) + 0.05) / (relativeLuminance('#17171a') + 0.05);

describe('accent rules', () => {
  it.each([
    ['#ff8a24', true],
    ['#AABBCC', true],
    ['#ff8a2', false],
    ['ff8a24', false],
    ['#ff8a244', false],
    ['#gg8a24', false],
    [' #ff8a24', false],
  ])('isAccentHex(%j) is %s', (text, valid) => {
    expect(isAccentHex(text)).toBe(valid);
  });

  it('measures the default accent as readable on the darkest panel', () => {
    expect(relativeLuminance('#ff8a24')).toBeCloseTo(0.3956, 4);
    expect(contrast('#ff8a24')).toBeCloseTo(7.59, 2);
    expect(relativeLuminance('#000000')).toBe(0);
    expect(relativeLuminance('#ffffff')).toBeCloseTo(1, 10);
  });

  // [accent, visible variant, ink]
  it.each([
    ['#ff8a24', '#ff8a24', '#101010'],
    ['#000000', '#808080', '#ffffff'],
    ['#ff0000', '#ff0d0d', '#101010'],
    ['#0000ff', '#7373ff', '#ffffff'],
    ['#FF8A24', '#ff8a24', '#101010'],
    ['#17171a', '#8b8b8d', '#ffffff'],
    ['#ffffff', '#ffffff', '#101010'],
  ])('%s shows as %s with %s ink', (accent, visible, ink) => {
    expect(visibleAccent(accent)).toBe(visible);
    expect(accentInk(accent)).toBe(ink);
    expect(contrast(visibleAccent(accent))).toBeGreaterThanOrEqual(4.5);
  });

  it('lightens pure red by exactly one step, since it reads at just under 4.5', () => {
    expect(contrast('#ff0000')).toBeCloseTo(4.47, 2);
    expect(contrast('#ff0000')).toBeLessThan(4.5);
  });

  it('judges the ink by the accent, not by its visible variant, around the 0.179 threshold', () => {
    // #777777 sits just above the threshold, #757575 just below it.
    expect(relativeLuminance('#777777')).toBeGreaterThan(0.179);
    expect(relativeLuminance('#757575')).toBeLessThan(0.179);
    expect(accentInk('#777777')).toBe('#101010');
    expect(accentInk('#757575')).toBe('#ffffff');
    expect(accentInk('#0000ff')).toBe('#ffffff');
    expect(accentInk(visibleAccent('#0000ff'))).toBe('#101010');
  });

  it('gives the root element its three properties', () => {
    expect(accentProperties('#0000ff')).toEqual({ '--accent': '#0000ff', '--accent-visible': '#7373ff', '--accent-ink': '#ffffff' });
  });
});

describe('HSV', () => {
  it('reads the default accent and converts it back exactly', () => {
    const hsv = hexToHsv('#ff8a24');
    expect(hsv.h).toBeCloseTo(27.95, 2);
    expect(hsv.s).toBeCloseTo(0.859, 3);
    expect(hsv.v).toBe(1);
    expect(hsvToHex(hsv)).toBe('#ff8a24');
  });

  it.each([
    [{ h: 0, s: 1, v: 1 }, '#ff0000'],
    [{ h: 60, s: 1, v: 1 }, '#ffff00'],
    [{ h: 120, s: 1, v: 1 }, '#00ff00'],
    [{ h: 180, s: 1, v: 1 }, '#00ffff'],
    [{ h: 240, s: 1, v: 1 }, '#0000ff'],
    [{ h: 300, s: 1, v: 1 }, '#ff00ff'],
    [{ h: 359, s: 1, v: 1 }, '#ff0004'],
    [{ h: 200, s: 0, v: 0.5 }, '#808080'],
    [{ h: 90, s: 0.7, v: 0 }, '#000000'],
  ])('%j is %s', (hsv, hex) => {
    expect(hsvToHex(hsv)).toBe(hex);
  });

  it('round-trips every colour of a coarse grid', () => {
    for (let r = 0; r < 256; r += 51) {
      for (let g = 0; g < 256; g += 17) {
        for (let b = 0; b < 256; b += 85) {
          const hex = `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
          expect(hsvToHex(hexToHsv(hex))).toBe(hex);
        }
      }
    }
  });

  it('reads hues where red is the largest channel with a negative remainder', () => {
    expect(hexToHsv('#ff0080').h).toBeCloseTo(329.88, 2);
  });

  it('reads text that is not an accent as the default', () => {
    expect(hexToHsv('#abc')).toEqual(hexToHsv('#ff8a24'));
    expect(hexToHsv('red')).toEqual(hexToHsv('#ff8a24'));
  });
});

describe('colour studio', () => {
  let view: Mounted | undefined;
  let emitted: string[] = [];

  afterEach(() => {
    view?.unmount();
    view = undefined;
    emitted = [];
  });

  function Owner({ initial }: { initial: string }) {
    const [color, setColor] = useState(initial);
    return (
      <ColorStudio
        color={color}
        onChange={(next) => {
          emitted.push(next);
          setColor(next);
        }}
      />
    );
  }

  const open = (initial = '#ff8a24') => {
    view = mount(<Owner initial={initial} />);
    const root = view.container;
    const sliders = root.querySelectorAll<HTMLInputElement>('input[type="range"]');
    return {
      root,
      wheel: root.querySelector<HTMLDivElement>('.color-wheel')!,
      brightness: sliders[0],
      saturation: sliders[1],
      hex: root.querySelector<HTMLInputElement>('.hex-control input')!,
      reset: root.querySelector<HTMLButtonElement>('button')!,
    };
  };

  const key = (target: Element, name: string, shiftKey = false) => {
    const event = new KeyboardEvent('keydown', { key: name, shiftKey, bubbles: true, cancelable: true });
    dispatch(target, event);
    return event.defaultPrevented;
  };

  it('shows the colour in capitals and describes the wheel for assistive technology', () => {
    const { wheel, hex, brightness, saturation } = open();
    expect(hex.value).toBe('#FF8A24');
    expect(hex.maxLength).toBe(7);
    expect(wheel.getAttribute('role')).toBe('slider');
    expect(wheel.getAttribute('aria-valuenow')).toBe('28');
    expect(wheel.getAttribute('aria-valuemax')).toBe('359');
    expect(wheel.getAttribute('aria-valuetext')).toBe('Odcień 28°, Nasycenie 86%');
    expect(brightness.value).toBe('100');
    expect(saturation.value).toBe('86');
    expect(brightness.getAttribute('aria-label')).toBe('Jasność koloru');
  });

  it('keeps hue and saturation through black when brightness goes to 0 and back', () => {
    const { brightness, hex } = open('#3366cc');
    typeInto(brightness, '0');
    expect(emitted.at(-1)).toBe('#000000');
    expect(hex.value).toBe('#000000');
    typeInto(brightness, '80');
    expect(emitted.at(-1)).toBe('#3366cc');
  });

  it('ignores a partial hex and restores the current colour when the field is left', () => {
    const { hex } = open();
    typeInto(hex, '#ab');
    expect(hex.value).toBe('#ab');
    expect(emitted).toEqual([]);
    dispatch(hex, new FocusEvent('focusout', { bubbles: true }));
    expect(hex.value).toBe('#FF8A24');
  });

  it('takes a complete hex as typed and emits it in lower case', () => {
    const { hex, brightness } = open();
    typeInto(hex, '#00AA55');
    expect(emitted).toEqual(['#00aa55']);
    expect(hex.value).toBe('#00AA55');
    expect(brightness.value).toBe('67');
  });

  it('moves hue and saturation with the arrow keys and leaves other keys alone', () => {
    const { wheel } = open('#ff0000');
    expect(key(wheel, 'ArrowRight')).toBe(true);
    expect(wheel.getAttribute('aria-valuenow')).toBe('2');
    expect(key(wheel, 'ArrowLeft', true)).toBe(true);
    expect(wheel.getAttribute('aria-valuenow')).toBe('347');
    expect(key(wheel, 'Enter')).toBe(false);
    expect(emitted).toHaveLength(2);
  });

  it('emits the same colour again when saturation is already 0 and Down is pressed', () => {
    const { wheel } = open('#808080');
    key(wheel, 'ArrowDown');
    expect(emitted).toEqual(['#808080']);
    expect(wheel.getAttribute('aria-valuetext')).toBe('Odcień 0°, Nasycenie 0%');
  });

  it('picks hue and saturation from the pointer position while the pointer is held', () => {
    const { wheel } = open('#ff8a24');
    wheel.getBoundingClientRect = () => ({ left: 0, top: 0, width: 200, height: 200, right: 200, bottom: 200, x: 0, y: 0, toJSON: () => ({}) });
    const pointer = (type: string, x: number, y: number) =>
      dispatch(wheel, new PointerEvent(type, { pointerId: 1, clientX: x, clientY: y, bubbles: true }));
    pointer('pointermove', 200, 100);
    expect(emitted).toEqual([]);
    pointer('pointerdown', 100, 0); // straight up: red at full saturation
    expect(emitted.at(-1)).toBe('#ff0000');
    pointer('pointermove', 200, 100); // right: 90°
    expect(emitted.at(-1)).toBe('#80ff00');
    pointer('pointermove', 100, 100); // centre: no saturation
    expect(emitted.at(-1)).toBe('#ffffff');
    pointer('pointerup', 100, 100);
    pointer('pointermove', 0, 100);
    expect(emitted).toHaveLength(3);
    const marker = view!.container.querySelector<HTMLElement>('.wheel-marker')!;
    expect(marker.style.left).toBe('50%');
  });

  it('restores the default accent', () => {
    const { reset, hex } = open('#123456');
    dispatch(reset, new MouseEvent('click', { bubbles: true }));
    expect(emitted).toEqual(['#ff8a24']);
    expect(hex.value).toBe('#FF8A24');
  });

  it('follows a colour the owner changes by itself', () => {
    view = mount(<ColorStudio color="#ff8a24" onChange={(c) => emitted.push(c)} />);
    view.rerender(<ColorStudio color="#0000FF" onChange={(c) => emitted.push(c)} />);
    const hex = view.container.querySelector<HTMLInputElement>('.hex-control input')!;
    expect(hex.value).toBe('#0000FF');
    expect(view.container.querySelector('.color-wheel')!.getAttribute('aria-valuenow')).toBe('240');
    expect(emitted).toEqual([]);
  });
});
