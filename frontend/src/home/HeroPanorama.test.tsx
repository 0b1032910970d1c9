import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Panorama } from '../shared/store';
import { dispatch, mount, type Mounted } from '../testing/render';
import { HeroPanorama, panoramaMedia } from './HeroPanorama';
import { HomeHero } from './HomeHero';

// jsdom has no media queries, intersection observers or media playback: these stand in.
let reduced: boolean;
const queryListeners = new Set<() => void>();
let observers: { callback: IntersectionObserverCallback; target?: Element; disconnected: boolean }[];
let play: ReturnType<typeof vi.fn>;
let fetched: string[];
let revoked: string[];
let videoAnswer: () => Response;
let pause: ReturnType<typeof vi.fn>;

beforeEach(() => {
  reduced = false;
  observers = [];
  queryListeners.clear();
  window.matchMedia = ((query: string) => ({
    get matches() {
      return query === '(prefers-reduced-motion: reduce)' && reduced;
    },
    addEventListener: (_: string, listener: () => void) => queryListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => queryListeners.delete(listener),
  })) as unknown as typeof window.matchMedia;
  globalThis.IntersectionObserver = class {
    record: (typeof observers)[number];
    constructor(callback: IntersectionObserverCallback) {
      this.record = { callback, disconnected: false };
      observers.push(this.record);
    }
    observe(target: Element) {
      this.record.target = target;
    }
    disconnect() {
      this.record.disconnected = true;
    }
  } as unknown as typeof IntersectionObserver;
  fetched = [];
  // jsdom's Blob cannot be a body of Node's Response, so the answer is a plain stand-in.
  videoAnswer = () => ({ ok: true, blob: async () => new Blob(['video bytes'], { type: 'video/mp4' }) }) as Response;
  globalThis.fetch = vi.fn(async (address: string | URL | Request) => {
    fetched.push(String(address));
    return videoAnswer();
  }) as typeof fetch;
  revoked = [];
  URL.createObjectURL = vi.fn(() => 'blob:nolt://localhost/video');
  URL.revokeObjectURL = vi.fn((address: string) => void revoked.push(address));
  play = vi.fn(() => Promise.resolve());
  pause = vi.fn();
  Object.assign(HTMLMediaElement.prototype, { play, pause, load: vi.fn() });
});

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
});

function intersect(isIntersecting: boolean) {
  const live = observers.filter((observer) => !observer.disconnected);
  act(() => live.forEach((observer) => observer.callback([{ isIntersecting } as IntersectionObserverEntry], {} as IntersectionObserver)));
}

function setReducedMotion(on: boolean) {
  reduced = on;
  act(() => queryListeners.forEach((listener) => listener()));
}

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
  dispatch(document, new Event('visibilitychange'));
}

/** Lets the video fetch and the effects that follow it finish. */
async function settleVideo() {
  for (let i = 0; i < 3; i += 1) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }
}

function show(mode: Panorama, motion = true) {
  view = mount(<HeroPanorama mode={mode} motion={motion} />);
  return view;
}

const panorama = () => view!.container.querySelector<HTMLElement>('.hero-panorama')!;
const art = () => view!.container.querySelector('.hero-cinematic-art');
const video = () => view!.container.querySelector('video');

describe('home panorama', () => {
  it('draws the picture of each mode behind a block hidden from assistive technology', () => {
    const pictures: Record<Panorama, string | undefined> = {
      animated: panoramaMedia.cinematic,
      still: panoramaMedia.cinematic,
      classic: panoramaMedia.still,
      evening: panoramaMedia.evening,
      minimal: undefined,
    };
    for (const [mode, picture] of Object.entries(pictures) as [Panorama, string | undefined][]) {
      show(mode);
      expect(panorama().getAttribute('aria-hidden')).toBe('true');
      expect(panorama().style.backgroundImage).toBe(picture ? `url("${picture}")` : '');
      expect(art() !== null).toBe(mode === 'animated' || mode === 'still');
      view!.unmount();
    }
    view = undefined;
  });

  it('moves the camera only while motion is allowed, and plays it only while on screen and visible', () => {
    show('animated');
    expect(art()!.className).toBe('hero-cinematic-art cinematic-motion');
    intersect(true);
    expect(art()!.className).toBe('hero-cinematic-art cinematic-motion cinematic-playing');
    setHidden(true);
    expect(art()!.className).toBe('hero-cinematic-art cinematic-motion');
    setHidden(false);
    setReducedMotion(true);
    expect(art()!.className).toBe('hero-cinematic-art');
  });

  it('never moves the still mode, though "cinematic-playing" follows visibility', () => {
    show('still');
    intersect(true);
    expect(art()!.className).toBe('hero-cinematic-art cinematic-playing');
    intersect(false);
    expect(art()!.className).toBe('hero-cinematic-art');
  });

  it('plays the classic video only while it can be seen, and removes it otherwise', async () => {
    view = mount(<HeroPanorama mode="classic" motion />);
    expect(video()).toBeNull();
    expect(fetched).toEqual([]);
    intersect(true);
    await settleVideo();
    expect(fetched).toEqual([panoramaMedia.video]);
    const element = video()!;
    expect(element.getAttribute('src')).toBe('blob:nolt://localhost/video');
    expect(element.getAttribute('poster')).toBe(panoramaMedia.still);
    expect(element.preload).toBe('none');
    expect(element.loop && element.muted && element.playsInline).toBe(true);
    expect(play).toHaveBeenCalledOnce();
    expect(element.className).toBe('');
    dispatch(element, new Event('playing'));
    expect(element.className).toBe('pano-ready');

    // The game starts: motion stops, the video goes; it comes back when the game ends.
    view.rerender(<HeroPanorama mode="classic" motion={false} />);
    expect(video()).toBeNull();
    expect(pause).toHaveBeenCalled();
    view.rerender(<HeroPanorama mode="classic" motion />);
    expect(video()!.className).toBe('');
    expect(play).toHaveBeenCalledTimes(2);

    intersect(false);
    expect(video()).toBeNull();
    // The file was read once; its address goes with the component.
    expect(fetched).toHaveLength(1);
    view.unmount();
    view = undefined;
    expect(revoked).toEqual(['blob:nolt://localhost/video']);
  });

  it('keeps the still picture when the video file cannot be read', async () => {
    videoAnswer = () => ({ ok: false, blob: async () => new Blob([]) }) as Response;
    show('classic');
    intersect(true);
    await settleVideo();
    expect(video()).toBeNull();
    intersect(false);
    intersect(true);
    await settleVideo();
    expect(fetched).toHaveLength(1);
    expect(panorama().style.backgroundImage).toBe(`url("${panoramaMedia.still}")`);
  });

  it('shows the still panorama with no video when motion is off', () => {
    show('classic', false);
    intersect(true);
    expect(video()).toBeNull();
    expect(panorama().style.backgroundImage).toBe(`url("${panoramaMedia.still}")`);
  });

  it('keeps the still picture after a refused play request or a broken video, until shown again', async () => {
    play.mockImplementation(() => Promise.reject(new DOMException('not allowed', 'NotAllowedError')));
    show('classic');
    intersect(true);
    await settleVideo();
    expect(video()!.className).toBe('');
    dispatch(video()!, new Event('error'));
    expect(video()).toBeNull();
    intersect(false);
    intersect(true);
    expect(video()).toBeNull();
    view!.unmount();
    show('classic');
    intersect(true);
    await settleVideo();
    expect(video()).not.toBeNull();
  });

  it('removes its watchers when it goes', () => {
    show('animated');
    view!.unmount();
    view = undefined;
    expect(observers.every((observer) => observer.disconnected)).toBe(true);
    expect(queryListeners.size).toBe(0);
  });
});

describe('home hero', () => {
  it('takes the classes of its mode and brings the film back from the minimal mode', () => {
    const choose = vi.fn();
    view = mount(<HomeHero panorama="minimal" motion onChoosePanorama={choose} />);
    const hero = view.container.querySelector('section')!;
    expect(hero.className).toBe('hero hero-world hero-minimal');
    expect(hero.firstElementChild!.className).toBe('hero-panorama');
    view.container.querySelector('button')!.click();
    expect(choose).toHaveBeenCalledWith('animated');
    for (const [mode, classes] of [
      ['animated', 'hero hero-world hero-film'],
      ['still', 'hero hero-world hero-film'],
      ['classic', 'hero hero-world'],
      ['evening', 'hero hero-world'],
    ] as const) {
      view.rerender(<HomeHero panorama={mode} motion onChoosePanorama={choose} />);
      expect(view.container.querySelector('section')!.className).toBe(classes);
      expect(view.container.querySelector('button')).toBeNull();
    }
  });
});
