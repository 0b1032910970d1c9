// The decorative background of the home hero. It moves only while it can be seen: motion
// allowed, no reduced-motion request, no data-saver hint, the hero on screen and the window
// visible. The video is never preloaded, so its file is read only when it is about to play.
//
// The desktop web view's media player reads no address of the page's own scheme, so the
// video file is fetched whole once and played from an object address; the address lives
// as long as the component.

import { useEffect, useRef, useState, type CSSProperties } from 'react';
import type { Panorama } from '../shared/store';
import cinematicPicture from './media/nolt-cinematic.jpg';
import eveningPicture from './media/nolt-evening.jpg';
import panoramaVideo from './media/nolt-panorama.mp4';
import stillPanorama from './media/nolt-panorama-static.jpg';

export const panoramaMedia = {
  cinematic: cinematicPicture,
  still: stillPanorama,
  video: panoramaVideo,
  evening: eveningPicture,
} as const;

export interface HeroPanoramaProps {
  mode: Panorama;
  /** The motion preference, and no game being checked or running. */
  motion: boolean;
}

const reducedMotionQuery = '(prefers-reduced-motion: reduce)';

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(reducedMotionQuery).matches;
}

function documentVisible(): boolean {
  return document.visibilityState !== 'hidden';
}

function dataSaverOn(): boolean {
  const connection = (navigator as Navigator & { connection?: { saveData?: unknown } }).connection;
  return connection?.saveData === true;
}

function useReducedMotion(): boolean {
  const [reduced, setReduced] = useState(prefersReducedMotion);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    const query = window.matchMedia(reducedMotionQuery);
    const follow = () => setReduced(query.matches);
    follow();
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, []);
  return reduced;
}

function useDocumentVisible(): boolean {
  const [visible, setVisible] = useState(documentVisible);
  useEffect(() => {
    const follow = () => setVisible(documentVisible());
    document.addEventListener('visibilitychange', follow);
    return () => document.removeEventListener('visibilitychange', follow);
  }, []);
  return visible;
}

/** Whether the element intersects the viewport; off until the observer first reports. */
function useOnScreen(target: React.RefObject<HTMLElement | null>): boolean {
  const [onScreen, setOnScreen] = useState(false);
  useEffect(() => {
    const element = target.current;
    if (!element || typeof IntersectionObserver !== 'function') return undefined;
    const observer = new IntersectionObserver((entries) => {
      const latest = entries[entries.length - 1];
      if (latest) setOnScreen(latest.isIntersecting);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [target]);
  return onScreen;
}

interface VideoSource {
  /** The object address of the fetched video, once there is one. */
  address: string | undefined;
  /** Fetches the video unless that already happened; false when it cannot be had. */
  load: () => Promise<boolean>;
}

function useVideoSource(): VideoSource {
  const [address, setAddress] = useState<string | undefined>(undefined);
  const pending = useRef<Promise<boolean> | null>(null);
  const alive = useRef(true);
  const made = useRef<string | undefined>(undefined);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (made.current !== undefined) URL.revokeObjectURL(made.current);
      made.current = undefined;
    };
  }, []);

  const [load] = useState(() => () => {
    pending.current ??= fetch(panoramaMedia.video).then(async (response) => {
      if (!response.ok) return false;
      const blob = await response.blob();
      if (!alive.current) return false;
      made.current = URL.createObjectURL(blob);
      setAddress(made.current);
      return true;
    });
    return pending.current;
  });
  return { address, load };
}

function backgroundOf(mode: Panorama): string | undefined {
  switch (mode) {
    case 'animated':
    case 'still':
      return panoramaMedia.cinematic;
    case 'evening':
      return panoramaMedia.evening;
    case 'classic':
      return panoramaMedia.still;
    default:
      return undefined;
  }
}

export function HeroPanorama({ mode, motion }: HeroPanoramaProps) {
  const box = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const reducedMotion = useReducedMotion();
  const visible = useDocumentVisible();
  const onScreen = useOnScreen(box);
  const [videoReady, setVideoReady] = useState(false);
  const [videoFailed, setVideoFailed] = useState(false);
  const { address: source, load: loadVideo } = useVideoSource();

  const moving = motion && !reducedMotion && !dataSaverOn();
  const playing = moving && onScreen && visible;
  const showVideo = mode === 'classic' && playing && !videoFailed;

  useEffect(() => {
    if (!showVideo || source !== undefined) return;
    loadVideo().then(
      (loaded) => {
        if (!loaded) setVideoFailed(true);
      },
      () => setVideoFailed(true),
    );
  }, [showVideo, source, loadVideo]);

  useEffect(() => {
    setVideoReady(false);
    const element = video.current;
    if (!showVideo || !element || source === undefined) return undefined;
    // Set as a property too: autoplay rules read the live muted state.
    element.muted = true;
    const request = element.play();
    // A refused request (an autoplay rule, say) leaves the still picture in place.
    if (request !== undefined) request.catch(() => undefined);
    return () => {
      element.pause();
      // Dropping the source lets the engine release the decoder before the element goes.
      element.removeAttribute('src');
      element.load();
    };
  }, [showVideo, source]);

  const picture = backgroundOf(mode);
  const style: CSSProperties | undefined = picture ? { backgroundImage: `url("${picture}")` } : undefined;
  const film = mode === 'animated' || mode === 'still';
  const artClasses = ['hero-cinematic-art', mode === 'animated' && moving && 'cinematic-motion', playing && 'cinematic-playing'];

  return (
    <div className="hero-panorama" aria-hidden="true" ref={box} style={style}>
      {film && (
        <div
          className={artClasses.filter(Boolean).join(' ')}
          style={{ backgroundImage: `url("${panoramaMedia.cinematic}")` }}
        />
      )}
      {showVideo && source !== undefined && (
        <video
          ref={video}
          className={videoReady ? 'pano-ready' : undefined}
          src={source}
          poster={panoramaMedia.still}
          loop
          muted
          playsInline
          preload="none"
          disablePictureInPicture
          onPlaying={() => setVideoReady(true)}
          onError={() => {
            setVideoReady(false);
            setVideoFailed(true);
          }}
        />
      )}
    </div>
  );
}
