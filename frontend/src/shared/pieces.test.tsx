import { describe, expect, it } from 'vitest';
import { useEffect, useState } from 'react';
import { Fold } from './Fold';
import { Icon, iconPaths } from './Icon';
import { isSupportedGameVersion } from './gameVersion';
import {
  formatCompactNumber,
  formatDate,
  formatEta,
  formatMiB,
  formatMiBFine,
  formatPlaytime,
  formatRate,
  formatSize,
} from './formatters';
import { dispatch, mount, settle } from '../testing/render';

describe('Icon', () => {
  it('draws the named path as a hidden, stroked 24 × 24 icon', () => {
    const view = mount(<Icon name="play" size={32} />);
    const svg = view.container.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('32');
    expect(svg.getAttribute('height')).toBe('32');
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('fill')).toBe('none');
    expect(svg.getAttribute('stroke')).toBe('currentColor');
    expect(svg.getAttribute('stroke-width')).toBe('1.75');
    expect(svg.getAttribute('stroke-linecap')).toBe('round');
    expect(svg.getAttribute('stroke-linejoin')).toBe('round');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.querySelectorAll('path')).toHaveLength(1);
    expect(svg.querySelector('path')!.getAttribute('d')).toBe('M8 5l12 7-12 7z');
    view.unmount();
  });

  it.each(['rocket', 'toString', '__proto__', ''])('draws the box for the unknown name %j, at 20 px by default', (name) => {
    const view = mount(<Icon name={name} />);
    expect(view.container.querySelector('path')!.getAttribute('d')).toBe(iconPaths.box);
    expect(view.container.querySelector('svg')!.getAttribute('width')).toBe('20');
    view.unmount();
  });

  it('holds the 21 icons, including the six profile icons', () => {
    expect(Object.keys(iconPaths)).toHaveLength(21);
    for (const name of ['box', 'layers', 'puzzle', 'image', 'cpu', 'shield']) expect(iconPaths).toHaveProperty(name);
  });
});

describe('Fold', () => {
  let mounts = 0;
  function Worker() {
    const [count, setCount] = useState(0);
    useEffect(() => {
      mounts += 1;
    }, []);
    return (
      <button type="button" onClick={() => setCount(count + 1)}>
        {count}
      </button>
    );
  }

  it('starts closed and creates its content only while open, discarding it on close', async () => {
    mounts = 0;
    const view = mount(
      <Fold title={<b>Pobieranie</b>}>
        <Worker />
      </Fold>,
    );
    const details = view.container.querySelector('details')!;
    expect(details.className).toBe('ux-fold');
    expect(details.open).toBe(false);
    expect(details.querySelector('summary b')!.textContent).toBe('Pobieranie');
    const body = () => details.querySelector('.ux-fold-body')!;
    expect(body().childElementCount).toBe(0);
    expect(mounts).toBe(0);

    details.open = true;
    await settle();
    expect(mounts).toBe(1);
    dispatch(body().querySelector('button')!, new MouseEvent('click', { bubbles: true }));
    expect(body().textContent).toBe('1');

    details.open = false;
    await settle();
    expect(body().childElementCount).toBe(0);
    details.open = true;
    await settle();
    expect(mounts).toBe(2);
    expect(body().textContent).toBe('0');
    view.unmount();
  });
});

describe('supported game version', () => {
  it.each([
    ['1.21.11', true],
    ['1.20', true],
    ['1.21', true],
    ['1.21.999', true],
    ['1.20.0', true],
    ['1.21.1000', false],
    ['1.21.', false],
    ['1.19.4', false],
    ['1.21-pre1', false],
    ['1.22', false],
    [' 1.21.4', false],
    ['1.21.4 ', false],
    ['1.21.4\n', false],
    ['1.21.٤', false],
    ['01.21', false],
  ])('%j is supported: %s', (version, supported) => {
    expect(isSupportedGameVersion(version)).toBe(supported);
  });

  it('is false for values that are not text', () => {
    expect(isSupportedGameVersion(1.21)).toBe(false);
    expect(isSupportedGameVersion(null)).toBe(false);
  });
});

describe('formatters', () => {
  // [formatter output in pl-PL, in en-US]
  it.each([
    ['formatRate 0', formatRate(0, 'pl-PL'), formatRate(0, 'en-US'), '0 KiB/s', '0 KiB/s'],
    ['formatRate 512', formatRate(512, 'pl-PL'), formatRate(512, 'en-US'), '0,5 KiB/s', '0.5 KiB/s'],
    ['formatRate 2 MiB', formatRate(2097152, 'pl-PL'), formatRate(2097152, 'en-US'), '2 MiB/s', '2 MiB/s'],
    ['formatRate just below 1 MiB', formatRate(1048575, 'pl-PL'), formatRate(1048575, 'en-US'), '1024 KiB/s', '1,024 KiB/s'],
    ['formatRate null', formatRate(null, 'pl-PL'), formatRate(null, 'en-US'), '—', '—'],
    ['formatSize 1 GiB', formatSize(1073741824, 'pl-PL'), formatSize(1073741824, 'en-US'), '1 GiB', '1 GiB'],
    ['formatSize below the MiB threshold', formatSize(1048575, 'pl-PL'), formatSize(1048575, 'en-US'), '1024 KiB', '1,024 KiB'],
    ['formatSize MiB', formatSize(1572864, 'pl-PL'), formatSize(1572864, 'en-US'), '1,5 MiB', '1.5 MiB'],
    ['formatSize 2 decimals', formatSize(1234567890, 'pl-PL'), formatSize(1234567890, 'en-US'), '1,15 GiB', '1.15 GiB'],
    ['formatSize 0', formatSize(0, 'pl-PL'), formatSize(0, 'en-US'), '0 KiB', '0 KiB'],
    ['formatMiB', formatMiB(123456789, 'pl-PL'), formatMiB(123456789, 'en-US'), '117,7 MiB', '117.7 MiB'],
    ['formatMiB grouping', formatMiB(20000 * 1048576, 'pl-PL'), formatMiB(20000 * 1048576, 'en-US'), '20 000 MiB', '20,000 MiB'],
    ['formatMiBFine', formatMiBFine(123456789, 'pl-PL'), formatMiBFine(123456789, 'en-US'), '117,74 MiB', '117.74 MiB'],
    ['formatMiBFine no trailing zeros', formatMiBFine(1048576, 'pl-PL'), formatMiBFine(1048576, 'en-US'), '1 MiB', '1 MiB'],
    ['formatEta 59.2', formatEta(59.2, 'pl-PL'), formatEta(59.2, 'en-US'), '60 s', '60 s'],
    ['formatEta 61', formatEta(61, 'pl-PL'), formatEta(61, 'en-US'), '2 min', '2 min'],
    ['formatEta 3600', formatEta(3600, 'pl-PL'), formatEta(3600, 'en-US'), '1 h 0 min', '1 h 0 min'],
    ['formatEta 3661', formatEta(3661, 'pl-PL'), formatEta(3661, 'en-US'), '1 h 2 min', '1 h 2 min'],
    ['formatEta 0', formatEta(0, 'pl-PL'), formatEta(0, 'en-US'), '0 s', '0 s'],
    ['formatEta null', formatEta(null, 'pl-PL'), formatEta(null, 'en-US'), '—', '—'],
    ['formatCompactNumber', formatCompactNumber(1234567, 'pl-PL'), formatCompactNumber(1234567, 'en-US'), '1,2 mln', '1.2M'],
    ['formatCompactNumber small', formatCompactNumber(999, 'pl-PL'), formatCompactNumber(999, 'en-US'), '999', '999'],
  ])('%s', (_name, polish, english, expectedPolish, expectedEnglish) => {
    expect(polish.replace(/\u00a0|\u202f/g, ' ')).toBe(expectedPolish);
    expect(english).toBe(expectedEnglish);
  });

  it('writes a date in the locale short form and "—" for anything that is not a date', () => {
    const when = Date.UTC(2024, 0, 15, 12);
    expect(formatDate(when, 'pl-PL')).toBe('15.01.2024');
    expect(formatDate(when, 'en-US')).toBe('1/15/2024');
    expect(formatDate('2024-01-15T12:00:00Z', 'en-US')).toBe('1/15/2024');
    for (const value of ['not a date', '', Number.NaN, null, undefined, {}, true]) {
      expect(formatDate(value, 'en-US')).toBe('—');
    }
  });

  it.each([
    [5399999, '1 h 29 min'],
    [5400000, '1 h 30 min'],
    [0, '0 h 0 min'],
    [59999, '0 h 0 min'],
    [90061000, '25 h 1 min'],
    [1.5, '0 h 0 min'],
    [-60000, '0 h 0 min'],
    [Number.MAX_SAFE_INTEGER + 1, '0 h 0 min'],
    ['3600000', '0 h 0 min'],
  ])('formatPlaytime(%j) is %s', (ms, text) => {
    expect(formatPlaytime(ms)).toBe(text);
  });
});
