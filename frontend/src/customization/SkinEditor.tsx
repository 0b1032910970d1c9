// The skin editor of the customization page: paints on a face of the 3D model, on the
// flat front and back pictures or on the whole texture; keeps a local library of skins
// and the active local skin; fetches the account's skin and uploads an edited one.

import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent, type PointerEvent } from 'react';
import { ColorStudio } from '../shared/ColorStudio';
import { Fold } from '../shared/Fold';
import { errorText, invokeCommand } from '../shared/invoke';
import { SkinPreview } from '../shared/SkinPreview';
import { decodeSkin, drawFlatPicture, encodeSkin, textureCanvas, context2d } from '../shared/skinCanvas';
import {
  flatHeight,
  flatWidth,
  partLabels,
  sideLabels,
  skinParts,
  skinSides,
  type FlatView,
  type SkinLayer,
  type SkinPart,
  type SkinSide,
} from '../shared/skinLayout';
import { translate } from '../shared/translate';
import { decodeBase64, encodeBase64, skinPngHeight } from '../shell/activeSkin';
import type { SkinData } from '../shell/records';
import { longReleaseDelayMs, offerBlob } from '../settings/download';
import { SkinModel3D } from './SkinModel3D';
import type { FaceSelection } from './model3d';
import {
  exportFileName,
  importedName,
  nameLimit,
  newEntryId,
  readLibrary,
  sameSkin,
  withEntry,
  writeLibrary,
  libraryLimit,
  type LibraryEntry,
} from './skinLibrary';
import {
  canvasPosition,
  copyPixels,
  defaultSkinPixels,
  emptyHistory,
  floodFill,
  hexOf,
  opaqueColour,
  paintBrush,
  paintTarget,
  pixelAt,
  recordStep,
  selectedFace,
  stepHistory,
  strokePoints,
  transparent,
  type CanvasPoint,
  type EditorView,
  type History,
  type PaintTarget,
  type SkinPixels,
} from './skinPixels';

export interface SkinEditorProps {
  activeSkin: SkinData | null;
  accountSkin: SkinData | null;
  setActiveSkin: (skin: SkinData | null) => void;
  setAccountSkin: (skin: SkinData | null) => void;
}

type Tool = 'pencil' | 'eraser' | 'fill' | 'picker';

const tools: readonly { tool: Tool; label: string; mark: string }[] = [
  { tool: 'pencil', label: translate('Ołówek'), mark: '✎' },
  { tool: 'eraser', label: translate('Gumka'), mark: '◇' },
  { tool: 'fill', label: translate('Wypełnij'), mark: '▨' },
  { tool: 'picker', label: translate('Pipeta'), mark: '◉' },
];

const views: readonly { view: EditorView; label: string }[] = [
  { view: '3d', label: translate('Model 3D') },
  { view: 'front', label: translate('Przód') },
  { view: 'back', label: translate('Tył') },
  { view: 'texture', label: translate('Tekstura UV') },
];

const swatches = ['#17171c', '#ffffff', '#ff8a24', '#d74739', '#b75998', '#7751b9', '#3c7fc6', '#3c917f', '#7aa94f', '#e3bd79', '#9b6e50', '#5c3c34'];

const pngRefusal = () => translate('Wybierz skin PNG 64×64 lub 64×32.');
const maxImportBytes = 65536;
/** The largest side of a painting canvas on screen, in CSS pixels. */
const boardSize = 384;

interface Content {
  pixels: SkinPixels;
  slim: boolean;
  name: string;
  entryId: string | null;
}

interface Stroke {
  pointer: number;
  last: CanvasPoint;
  working: SkinPixels;
}

function textOfFailure(failure: unknown): string {
  return failure instanceof Error ? failure.message : errorText(failure);
}

export function SkinEditor({ activeSkin, accountSkin, setActiveSkin, setAccountSkin }: SkinEditorProps) {
  const [pixels, setPixels] = useState<SkinPixels | null>(null);
  const [slim, setSlim] = useState(false);
  const [name, setName] = useState(() => translate('Mój skin'));
  const [entryId, setEntryId] = useState<string | null>(null);
  const [tool, setTool] = useState<Tool>('pencil');
  const [colour, setColour] = useState('#ff8a24');
  const [brushSize, setBrushSize] = useState(1);
  const [view, setView] = useState<EditorView>('3d');
  const [layer, setLayer] = useState<SkinLayer>('base');
  const [grid, setGrid] = useState(true);
  const [overlay, setOverlay] = useState(true);
  const [selection, setSelection] = useState<FaceSelection>({ part: 'head', side: 'front' });
  const [history, setHistory] = useState<History>(emptyHistory);
  const [loading, setLoading] = useState(false);
  const [accountRequest, setAccountRequest] = useState(false);
  const [error, setError] = useState('');
  const [message, setMessage] = useState('');
  const [library, setLibrary] = useState<LibraryEntry[]>(() => readLibrary());

  const loads = useRef(0);
  const touched = useRef(false);
  const mounted = useRef(true);
  const stroke = useRef<Stroke | null>(null);
  const importInput = useRef<HTMLInputElement>(null);

  const setContent = useCallback((content: Content) => {
    setPixels(content.pixels);
    setSlim(content.pixels.height === 64 && content.slim);
    setName(content.name.slice(0, nameLimit));
    setEntryId(content.entryId);
    setHistory(emptyHistory);
    setError('');
    setMessage('');
  }, []);

  const load = useCallback(
    (skin: SkinData, skinName: string, id: string | null) => {
      loads.current += 1;
      const mine = loads.current;
      setLoading(true);
      decodeSkin(skin.png, pngRefusal()).then(
        (decoded) => {
          if (mine !== loads.current || !mounted.current) return;
          setLoading(false);
          setContent({ pixels: decoded, slim: skin.slim, name: skinName, entryId: id });
        },
        (failure) => {
          if (mine !== loads.current || !mounted.current) return;
          setLoading(false);
          setError(textOfFailure(failure));
        },
      );
    },
    [setContent],
  );

  const startNew = useCallback(() => {
    loads.current += 1;
    setLoading(false);
    setContent({ pixels: defaultSkinPixels(), slim: false, name: translate('Nowy skin'), entryId: null });
  }, [setContent]);

  useEffect(() => {
    mounted.current = true;
    // The account's skin, when it is known, is loaded by the effect below.
    if (accountSkin === null) {
      if (activeSkin !== null) {
        const entry = readLibrary().find((candidate) => sameSkin(candidate.skin, activeSkin));
        load(activeSkin, entry?.name ?? translate('Mój skin'), entry?.id ?? null);
      } else {
        startNew();
      }
    }
    return () => {
      mounted.current = false;
      loads.current += 1;
    };
    // Once, when the editor opens.
  }, []);

  useEffect(() => {
    if (accountSkin !== null && !touched.current) load(accountSkin, translate('Skin konta'), null);
  }, [accountSkin, load]);

  const format = pixels?.height ?? 64;
  const target = useMemo(() => paintTarget({ view, layer, slim, format, selection }), [view, layer, slim, format, selection]);
  const texture = useMemo(() => (pixels ? textureCanvasSafe(pixels) : null), [pixels]);
  const overlayShown = overlay || layer === 'overlay';
  const busy = loading || pixels === null;

  const paintValue = () => (tool === 'eraser' ? transparent : opaqueColour(colour));

  const pointerDown = (event: PointerEvent<HTMLCanvasElement>) => {
    if (event.button !== 0 || pixels === null || loading || target === null) return;
    const at = positionOf(event, target);
    const texel = target.pixelAt(at.x, at.y);
    if (texel === null) return;
    if (tool === 'picker') {
      const picked = pixelAt(pixels, texel.x, texel.y);
      if (picked[3] !== 0) setColour(hexOf(picked));
      return;
    }
    setHistory((current) => recordStep(current, pixels));
    const working = copyPixels(pixels);
    if (tool === 'fill') {
      const bounds = target.fillBounds(at.x, at.y);
      if (bounds) floodFill(working, texel.x, texel.y, paintValue(), bounds);
      setPixels(working);
      return;
    }
    paintBrush(working, target, at, brushSize, paintValue());
    setPixels({ ...working });
    stroke.current = { pointer: event.pointerId, last: at, working };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };

  const pointerMove = (event: PointerEvent<HTMLCanvasElement>) => {
    const current = stroke.current;
    if (current === null || current.pointer !== event.pointerId || target === null) return;
    const at = positionOf(event, target);
    if (at.x < 0 || at.y < 0 || at.x >= target.width || at.y >= target.height) return;
    if (at.x === current.last.x && at.y === current.last.y) return;
    for (const point of strokePoints(current.last, at)) paintBrush(current.working, target, point, brushSize, paintValue());
    current.last = at;
    setPixels({ ...current.working });
  };

  const endStroke = () => {
    stroke.current = null;
  };

  const step = (direction: 'undo' | 'redo') => {
    if (pixels === null) return;
    const result = stepHistory(history, pixels, direction);
    if (result === null) return;
    setHistory(result.history);
    setPixels(result.pixels);
  };

  const chooseColour = (next: string) => {
    setColour(next);
    if (tool === 'eraser' || tool === 'picker') setTool('pencil');
  };

  const save = (keepId: boolean) => {
    if (pixels === null) return;
    setError('');
    setMessage('');
    const trimmed = name.trim();
    if (trimmed === '') {
      setError(translate('Wpisz nazwę skina.'));
      return;
    }
    try {
      const skin = encodeSkin(pixels, slim);
      const entry: LibraryEntry = { id: keepId && entryId !== null ? entryId : newEntryId(), name: trimmed, skin };
      const next = withEntry(library, entry);
      if (typeof next === 'string') {
        setError(next);
        return;
      }
      writeLibrary(next);
      setLibrary(next);
      setEntryId(entry.id);
      setActiveSkin(skin);
      setMessage(translate('Zapisano i ustawiono lokalny skin NOLT.'));
    } catch (failure) {
      setError(textOfFailure(failure));
    }
  };

  const useEntry = (entry: LibraryEntry) => {
    setError('');
    setMessage('');
    try {
      setActiveSkin(entry.skin);
      setMessage(translate('Ustawiono lokalny skin.'));
    } catch (failure) {
      setError(textOfFailure(failure));
    }
  };

  const removeEntry = (entry: LibraryEntry) => {
    setError('');
    setMessage('');
    const next = library.filter((other) => other.id !== entry.id);
    try {
      writeLibrary(next);
      setLibrary(next);
      if (entryId === entry.id) setEntryId(null);
      setMessage(translate('Usunięto z biblioteki. Aktywny podgląd pozostaje bez zmian.'));
    } catch (failure) {
      setError(textOfFailure(failure));
    }
  };

  const importFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    setError('');
    setMessage('');
    if (file.size > maxImportBytes) {
      setError(translate('Wybierz skin PNG do 64 KiB.'));
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (skinPngHeight(bytes) === null) {
      setError(translate('Wymagany PNG 64×64 albo 64×32.'));
      return;
    }
    load({ png: encodeBase64(bytes), slim: false }, importedName(file.name), null);
  };

  const exportPng = () => {
    if (pixels === null) return;
    try {
      const bytes = decodeBase64(encodeSkin(pixels, slim).png) ?? new Uint8Array();
      offerBlob(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'image/png' }), exportFileName(name), longReleaseDelayMs);
    } catch (failure) {
      setError(textOfFailure(failure));
    }
  };

  const fetchAccountSkin = () => {
    if (!window.confirm(translate('Pobrać skin konta do edytora? Niezapisany szkic zostanie zastąpiony.'))) return;
    setError('');
    setMessage('');
    setAccountRequest(true);
    invokeCommand<SkinData>('nolt_account_skin').then(
      (skin) => {
        if (!mounted.current) return;
        setAccountRequest(false);
        load(skin, translate('Skin konta'), null);
        setAccountSkin(skin);
      },
      (failure) => {
        if (!mounted.current) return;
        setAccountRequest(false);
        setError(errorText(failure));
      },
    );
  };

  const uploadSkin = () => {
    if (pixels === null) return;
    if (!window.confirm(translate('Ustawić edytowany skin na koncie Minecraft? Zmiana będzie widoczna także poza NOLT.'))) return;
    setError('');
    setMessage('');
    let skin: SkinData;
    try {
      skin = encodeSkin(pixels, slim);
    } catch (failure) {
      setError(textOfFailure(failure));
      return;
    }
    setAccountRequest(true);
    invokeCommand('nolt_account_set_skin', { png: skin.png, slim: skin.slim, confirmed: true }).then(
      () => {
        if (!mounted.current) return;
        setAccountRequest(false);
        setAccountSkin(skin);
        setMessage(translate('Minecraft potwierdził zmianę skina.'));
      },
      (failure) => {
        if (!mounted.current) return;
        setAccountRequest(false);
        setError(errorText(failure));
      },
    );
  };

  const face = selectedFace({ layer, slim, format, selection });
  const otherSide: FlatView = view === 'back' ? 'front' : 'back';
  const paintingLabel =
    view === 'texture'
      ? translate('Edytowalna tekstura skina')
      : view === '3d'
        ? translate('Edytowalna ściana: ') + `${partLabels[selection.part]} — ${sideLabels[selection.side]}`
        : translate('Edytowalny skin ') + (view === 'front' ? translate('z przodu') : translate('od tyłu'));

  return (
    <section
      className="panel skin-editor"
      onPointerDownCapture={() => (touched.current = true)}
      onKeyDownCapture={() => (touched.current = true)}
    >
      <div className="panel-head">
        <h2>{translate('Edytor skina')}</h2>
        <button type="button" className="ghost small" onClick={startNew}>
          {translate('Nowy')}
        </button>
      </div>

      <div className="skin-editor-layout">
        <div className="skin-editor-tools">
          <label className="skin-field">
            <span>{translate('Nazwa skina')}</span>
            <input type="text" value={name} maxLength={nameLimit} onChange={(event) => setName(event.currentTarget.value)} />
          </label>
          <label className="skin-field">
            <span>Model</span>
            <select
              value={slim ? 'slim' : 'classic'}
              disabled={format === 32}
              onChange={(event) => setSlim(event.currentTarget.value === 'slim')}
            >
              <option value="classic">{translate('Klasyczny (4 px)')}</option>
              <option value="slim">Slim (3 px)</option>
            </select>
          </label>
          <div className="skin-field">
            <span>{translate('Narzędzie')}</span>
            <div className="skin-tool-row" role="group" aria-label={translate('Narzędzie')}>
              {tools.map((entry) => (
                <button
                  key={entry.tool}
                  type="button"
                  className={tool === entry.tool ? 'skin-tool selected' : 'skin-tool'}
                  aria-pressed={tool === entry.tool}
                  onClick={() => setTool(entry.tool)}
                >
                  <span aria-hidden="true">{entry.mark}</span> {entry.label}
                </button>
              ))}
            </div>
          </div>
          <div className="skin-field">
            <span>{translate('Kolor pędzla')}</span>
            <ColorStudio color={colour} onChange={chooseColour} />
            <div className="skin-swatches">
              {swatches.map((swatch) => (
                <button
                  key={swatch}
                  type="button"
                  className={swatch === colour ? 'skin-swatch selected' : 'skin-swatch'}
                  style={{ background: swatch }}
                  aria-label={translate('Kolor ') + swatch}
                  title={swatch}
                  onClick={() => setColour(swatch)}
                />
              ))}
            </div>
          </div>
          <label className="skin-field">
            <span>
              {translate('Pędzel')} {brushSize} px
            </span>
            <input
              type="range"
              min={1}
              max={4}
              value={brushSize}
              aria-label={translate('Rozmiar pędzla')}
              onChange={(event) => setBrushSize(Number(event.currentTarget.value))}
            />
          </label>
        </div>

        <div className="skin-editor-stage">
          <div className="section-tabs skin-view-tabs" role="tablist">
            {views.map((entry) => (
              <button
                key={entry.view}
                type="button"
                role="tab"
                aria-selected={view === entry.view}
                className={view === entry.view ? 'selected' : ''}
                onClick={() => setView(entry.view)}
              >
                {entry.label}
              </button>
            ))}
          </div>
          <div className="skin-stage-options">
            <div className="skin-layer-buttons" role="group">
              {(['base', 'overlay'] as const).map((choice) => (
                <button
                  key={choice}
                  type="button"
                  className={layer === choice ? 'ghost small selected' : 'ghost small'}
                  aria-pressed={layer === choice}
                  onClick={() => setLayer(choice)}
                >
                  {choice === 'base' ? translate('Podstawa') : translate('Warstwa zewn.')}
                </button>
              ))}
            </div>
            <label className="skin-check">
              <input type="checkbox" checked={grid} onChange={(event) => setGrid(event.currentTarget.checked)} />
              {translate('Siatka')}
            </label>
            {view === '3d' && (
              <label className="skin-check">
                <input type="checkbox" checked={overlay} onChange={(event) => setOverlay(event.currentTarget.checked)} />
                {translate('Nakładka')}
              </label>
            )}
            <button type="button" className="ghost small" disabled={history.undo.length === 0} onClick={() => step('undo')}>
              {translate('↶ Cofnij')}
            </button>
            <button type="button" className="ghost small" disabled={history.redo.length === 0} onClick={() => step('redo')}>
              {translate('↷ Ponów')}
            </button>
          </div>

          <div className="skin-stage">
            {view === '3d' && pixels !== null && (
              <div className="skin-stage-model">
                <SkinModel3D
                  texture={pixels}
                  slim={slim}
                  showOverlay={overlayShown}
                  editedLayer={layer}
                  selection={selection}
                  onSelect={setSelection}
                />
                <div className="skin-face-selects">
                  <label className="skin-field">
                    <span>{translate('Część modelu')}</span>
                    <select
                      value={selection.part}
                      onChange={(event) => setSelection({ ...selection, part: event.currentTarget.value as SkinPart })}
                    >
                      {skinParts.map((part) => (
                        <option key={part} value={part}>
                          {partLabels[part]}
                        </option>
                      ))}
                    </select>
                  </label>
                  <label className="skin-field">
                    <span>{translate('Ściana')}</span>
                    <select
                      value={selection.side}
                      onChange={(event) => setSelection({ ...selection, side: event.currentTarget.value as SkinSide })}
                    >
                      {skinSides.map((side) => (
                        <option key={side} value={side}>
                          {sideLabels[side]}
                        </option>
                      ))}
                    </select>
                  </label>
                </div>
                <p className="muted">
                  {translate('Kliknij model lub wybierz część i ścianę. Maluj w siatce poniżej; model aktualizuje się na żywo.')}
                </p>
              </div>
            )}
            <div className="skin-stage-board">
              {target === null ? (
                <p className="notice-caution">
                  {translate('Ten format nie obsługuje nakładki na wybranej części. Wybierz podstawę lub skin 64×64.')}
                </p>
              ) : (
                <PaintingCanvas
                  target={target}
                  label={paintingLabel}
                  grid={grid}
                  disabled={busy}
                  draw={(canvas) => {
                    if (texture === null || pixels === null) return;
                    const context = context2d(canvas);
                    context.setTransform(1, 0, 0, 1, 0, 0);
                    context.clearRect(0, 0, canvas.width, canvas.height);
                    if (view === 'texture') context.drawImage(texture, 0, 0);
                    else if (view === '3d' && face !== null) {
                      if (face.mirrored) context.setTransform(-1, 0, 0, 1, face.width, 0);
                      context.drawImage(texture, face.x, face.y, face.width, face.height, 0, 0, face.width, face.height);
                    } else if (view === 'front' || view === 'back') {
                      drawFlatPicture(canvas, texture, format, view, slim, overlayShown);
                    }
                  }}
                  redrawKey={[texture, view, face?.x, face?.y, face?.width, face?.height, face?.mirrored, slim, overlayShown]}
                  onPointerDown={pointerDown}
                  onPointerMove={pointerMove}
                  onStrokeEnd={endStroke}
                />
              )}
            </div>
            <div className="skin-stage-side">
              <FlatPicture texture={texture} format={format} view={otherSide} slim={slim} overlay={overlay} />
              <span className="muted">{otherSide === 'back' ? translate('Tył') : translate('Przód')}</span>
              <label className="skin-check">
                <input type="checkbox" checked={overlay} onChange={(event) => setOverlay(event.currentTarget.checked)} />
                {translate('Pokaż nakładkę')}
              </label>
            </div>
          </div>
          <p className="muted skin-stage-note">
            {view === 'texture'
              ? translate('Pełna tekstura — dostęp do wszystkich boków i warstw.')
              : layer === 'overlay'
                ? translate('Malujesz zewnętrzną warstwę modelu.')
                : translate('Malujesz podstawową warstwę modelu.')}
            {format === 32 && <> {translate('Format starszy: kończyny są lustrzane.')}</>}
          </p>
        </div>
      </div>

      {error !== '' && <p role="alert">{error}</p>}
      {message !== '' && (
        <p role="status" className="metadata-success">
          {message}
        </p>
      )}

      <div className="skin-editor-actions">
        <button type="button" className="ghost" disabled={busy} onClick={() => importInput.current?.click()}>
          {translate('Importuj PNG')}
        </button>
        <input ref={importInput} type="file" accept=".png,image/png" hidden onChange={importFile} />
        <button type="button" className="ghost" disabled={busy} onClick={exportPng}>
          {translate('Eksportuj PNG')}
        </button>
        <button type="button" className="primary" disabled={busy} onClick={() => save(true)}>
          {translate('Zapisz i ustaw')}
        </button>
        <button type="button" className="ghost" disabled={busy} onClick={() => save(false)}>
          {translate('Zapisz kopię')}
        </button>
      </div>
      <div className="skin-editor-actions">
        <button type="button" className="ghost" disabled={loading || accountRequest} onClick={fetchAccountSkin}>
          {translate('Pobierz skin konta')}
        </button>
        <button type="button" className="ghost" disabled={busy || accountRequest} onClick={uploadSkin}>
          {translate('Ustaw na koncie Minecraft')}
        </button>
      </div>
      <p className="muted">{translate('Zapis lokalny nie zmienia konta. Zmiana oficjalnego skina wymaga logowania i potwierdzenia.')}</p>

      <Fold title={`${translate('Moje skiny')} · ${library.length}/${libraryLimit}`}>
        {library.length === 0 ? (
          <p className="muted">{translate('Zapisane skiny pojawią się tutaj.')}</p>
        ) : (
          <ul className="skin-library">
            {library.map((entry) => (
              <li key={entry.id} className="skin-library-item">
                <SkinPreview skin={entry.skin} />
                <span className="skin-library-name">
                  {entry.name}
                  {sameSkin(entry.skin, activeSkin) && <span className="feature-state">{translate('Aktywny')}</span>}
                </span>
                <button type="button" className="ghost small" disabled={busy} onClick={() => load(entry.skin, entry.name, entry.id)}>
                  {translate('Edytuj')}
                </button>
                <button type="button" className="ghost small" onClick={() => useEntry(entry)}>
                  {translate('Ustaw')}
                </button>
                <button type="button" className="ghost small" aria-label={translate('Usuń ') + entry.name} onClick={() => removeEntry(entry)}>
                  ×
                </button>
              </li>
            ))}
          </ul>
        )}
      </Fold>
    </section>
  );
}

function textureCanvasSafe(pixels: SkinPixels): HTMLCanvasElement | null {
  try {
    return textureCanvas(pixels);
  } catch {
    return null;
  }
}

function positionOf(event: PointerEvent<HTMLCanvasElement>, target: PaintTarget): CanvasPoint {
  const box = event.currentTarget.getBoundingClientRect();
  return canvasPosition(event.clientX - box.left, event.clientY - box.top, box, target);
}

interface PaintingCanvasProps {
  target: PaintTarget;
  label: string;
  grid: boolean;
  disabled: boolean;
  draw: (canvas: HTMLCanvasElement) => void;
  redrawKey: readonly unknown[];
  onPointerDown: (event: PointerEvent<HTMLCanvasElement>) => void;
  onPointerMove: (event: PointerEvent<HTMLCanvasElement>) => void;
  onStrokeEnd: () => void;
}

function PaintingCanvas({ target, label, grid, disabled, draw, redrawKey, onPointerDown, onPointerMove, onStrokeEnd }: PaintingCanvasProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const zoom = Math.max(1, Math.floor(boardSize / Math.max(target.width, target.height)));
  const width = target.width * zoom;
  const height = target.height * zoom;

  useEffect(() => {
    if (canvas.current === null) return;
    try {
      draw(canvas.current);
    } catch {
      // No drawing context: the board stays empty.
    }
    // The key lists everything the drawing reads.
  }, [target.width, target.height, ...redrawKey]);

  return (
    <div
      className={grid ? 'skin-board with-grid' : 'skin-board'}
      style={{ width, height, backgroundSize: grid ? `${zoom}px ${zoom}px` : undefined }}
    >
      <canvas
        ref={canvas}
        className="pixel-art"
        width={target.width}
        height={target.height}
        style={{ width, height }}
        aria-label={label}
        aria-disabled={disabled}
        onPointerDown={disabled ? undefined : onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onStrokeEnd}
        onPointerCancel={onStrokeEnd}
        onLostPointerCapture={onStrokeEnd}
      />
    </div>
  );
}

function FlatPicture({
  texture,
  format,
  view,
  slim,
  overlay,
}: {
  texture: HTMLCanvasElement | null;
  format: 32 | 64;
  view: FlatView;
  slim: boolean;
  overlay: boolean;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (canvas.current === null || texture === null) return;
    try {
      drawFlatPicture(canvas.current, texture, format, view, slim, overlay);
    } catch {
      // No drawing context.
    }
  }, [texture, format, view, slim, overlay]);
  return (
    <canvas
      ref={canvas}
      className="skin-side-picture pixel-art"
      width={flatWidth}
      height={flatHeight}
      role="img"
      aria-label={view === 'back' ? translate('Tył') : translate('Przód')}
    />
  );
}
