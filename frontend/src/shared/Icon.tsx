// The page's icon set: one stroked SVG path per icon on a 24 × 24 grid.

export const iconPaths = {
  home: 'M3 10 12 3l9 7v10h-6v-7H9v7H3z',
  layers: 'M12 3 2 8l10 5 10-5-10-5zm-10 9 10 5 10-5M2 16l10 5 10-5',
  puzzle: 'M4 4h6V2h4v2h6v6h2v4h-2v6h-6v-2h-4v2H4v-6H2v-4h2z',
  box: 'M12 3 3 8v9l9 5 9-5V8zm-9 5 9 5 9-5m-9 5v9M7.5 5.5l9 5',
  image: 'M3 3h18v18H3zM3 17l6-6 4 4 3-3 5 5M15 7h.01',
  settings:
    'M12 3v3m0 12v3M3 12h3m12 0h3M5.6 5.6l2.1 2.1m8.6 8.6 2.1 2.1m0-12.8-2.1 2.1m-8.6 8.6-2.1 2.1M12 7a5 5 0 1 0 0 10 5 5 0 0 0 0-10z',
  tool: 'M14 6l4-4 4 4-4 4-4-1L5 18l-3-3 9-9-1-4z',
  user: 'M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 21v-2a8 8 0 0 1 16 0v2',
  search: 'M10 3a7 7 0 1 0 0 14 7 7 0 0 0 0-14zm6 13 5 5',
  plus: 'M12 5v14M5 12h14',
  play: 'M8 5l12 7-12 7z',
  arrow: 'M4 12h16m-6-6 6 6-6 6',
  shield: 'M12 2 3 6v7c0 5 9 9 9 9s9-4 9-9V6zM8 12l3 3 5-6',
  download: 'M12 3v12m-5-5 5 5 5-5M3 16v5h18v-5',
  bell: 'M6 8a6 6 0 0 1 12 0v5l3 4H3l3-4zm4 12h4',
  check: 'm4 12 5 5L20 6',
  cpu: 'M5 5h14v14H5zM9 9h6v6H9zM9 2v3m6-3v3M9 19v3m6-3v3M2 9h3m-3 6h3m14-6h3m-3 6h3',
  fullscreen: 'M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6',
  close: 'm6 6 12 12M18 6 6 18',
  back: 'm15 5-7 7 7 7',
  star: 'm12 3 2.8 5.7 6.2.9-4.5 4.4 1.1 6.2-5.6-3-5.6 3 1.1-6.2L3 9.6l6.2-.9z',
} as const;

export type IconName = keyof typeof iconPaths;

function pathFor(name: string): string {
  return Object.hasOwn(iconPaths, name) ? iconPaths[name as IconName] : iconPaths.box;
}

export interface IconProps {
  /** A name of the set; any other name draws "box". */
  name: IconName | (string & {});
  size?: number;
}

/** An inline icon in the current text colour, hidden from assistive technology. */
export function Icon({ name, size = 20 }: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.75}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d={pathFor(name)} />
    </svg>
  );
}
