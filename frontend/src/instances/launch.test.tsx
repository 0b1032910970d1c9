import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonNamed, installShell, removeShell, textOf } from '../downloads/testSupport';
import type { StoredProfile } from '../shared/store';
import { mount, settle, type Mounted } from '../testing/render';
import type { AccountStatus, GameStatus } from '../shell/records';
import type { DialogBodyProps, PageViewProps } from '../shell/viewProps';
import { gameStateLine, LaunchReadiness, preparationText, type PreflightReply } from './LaunchReadiness';
import { usePlayInstance } from './playInstance';

const vanilla: StoredProfile = { id: 'v', name: 'Vanilla One', version: '1.21.4', loader: 'Vanilla', ram: 4 };
const fabric: StoredProfile = { id: 'f', name: 'Fabric One', version: '1.21.4', loader: 'Fabric', ram: 6 };
const signedIn: AccountStatus = { signedIn: true, name: 'Nolt_Player', busy: false, canRenew: false };
const idle: GameStatus = { state: 'idle', instance: null, exitCode: null, preparationMs: null, startedAt: null, playedMs: null };

const complete: PreflightReply = {
  game: { version: '1.21.4', expected: 20, verified: 20, missing: 0, invalid: 0, bytesVerified: 4096, javaMajor: 21, issues: [] },
  gameError: null,
  javaVersion: '21.0.3+9-LTS',
  javaError: null,
};

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.restoreAllMocks();
});

function dialogProps(patch: Partial<DialogBodyProps> = {}) {
  const actions = { download: vi.fn(), java: vi.fn(), account: vi.fn() };
  const props = {
    kind: 'info',
    profile: vanilla,
    gameStatus: idle,
    accountStatus: signedIn,
    readinessActions: actions,
    handleGameStatus: vi.fn(),
    ...patch,
  } as unknown as DialogBodyProps;
  return { props, actions };
}

function rowText(container: HTMLElement, title: string): string {
  const row = [...container.querySelectorAll('.launch-row')].find((element) => element.querySelector('strong')?.textContent === title);
  return row?.textContent ?? '';
}

describe('the readiness dialog', () => {
  it('checks files, Java and the loader together, then launches a Fabric game with consent', async () => {
    const shell = installShell({
      nolt_instance_info: () => ({ path: '/x', prepared: true, mods: [], resourcepacks: [], shaderpacks: [] }),
      nolt_preflight: () => complete,
      nolt_fabric_inspect: () => ({ game: '1.21.4', loader: '0.16.9', expected: 4, verified: 4, ready: true, message: 'Profil i biblioteki Fabric zweryfikowane.' }),
      nolt_game_launch: () => ({ ...idle, state: 'running', instance: 'f', preparationMs: 1234, startedAt: 1_767_000_000_000 }),
    });
    const { props } = dialogProps({ profile: fabric });
    view = mount(<LaunchReadiness {...props} />);
    expect(rowText(view.container, 'Pliki Minecraft Vanilla')).toContain('Do sprawdzenia');
    buttonNamed(view.container, 'Sprawdź gotowość')!.click();
    await settle();
    expect(shell.named('nolt_preflight')).toEqual([{ version: '1.21.4' }]);
    expect(shell.named('nolt_fabric_inspect')).toEqual([{ game: '1.21.4' }]);
    expect(rowText(view.container, 'Pliki Minecraft Vanilla')).toContain('20 / 20 zweryfikowanych plików · 0 braków · 0 niezgodności');
    expect(rowText(view.container, 'Java 21')).toContain('Java 21.0.3+9-LTS — test java -version poprawny');
    expect(rowText(view.container, 'Konto Microsoft')).toContain('Nolt_Player');
    expect(textOf(view.container)).toContain('Pliki i Java gotowe.');
    expect(view.container.querySelectorAll('.launch-indicator.ok')).toHaveLength(4);

    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    buttonNamed(view.container, 'Uruchom grę')!.click();
    await settle();
    expect(shell.named('nolt_game_launch')).toEqual([]);
    confirm.mockReturnValue(true);
    buttonNamed(view.container, 'Uruchom grę')!.click();
    await settle();
    expect(confirm).toHaveBeenCalledWith('Uruchomić grę z modami? Zaufane mody działają z uprawnieniami użytkownika i nie są izolowane.');
    expect(shell.named('nolt_game_launch')).toEqual([{ id: 'f', allowMods: true }]);
    expect(props.handleGameStatus).toHaveBeenCalledWith(expect.objectContaining({ state: 'running', instance: 'f' }));
  });

  it('names the problems of a failed check and offers to prepare the required Java', async () => {
    const shell = installShell({
      nolt_instance_info: () => ({ path: '/x', prepared: true, mods: [], resourcepacks: [], shaderpacks: [] }),
      nolt_preflight: () => ({
        game: { ...complete.game!, verified: 18, missing: 1, invalid: 1, javaMajor: 17, issues: ['Brak: assets/objects/ab/ab12', 'Niezgodny plik: libraries/a.jar'] },
        gameError: null,
        javaVersion: null,
        javaError: 'Brak zainstalowanej Java NOLT. Otwórz zakładkę Java.',
      }),
      nolt_queue_submit: () => ({ id: 1 }),
    });
    const { props, actions } = dialogProps();
    view = mount(<LaunchReadiness {...props} />);
    buttonNamed(view.container, 'Sprawdź gotowość')!.click();
    await settle();
    const files = rowText(view.container, 'Pliki Minecraft Vanilla');
    expect(files).toContain('18 / 20 zweryfikowanych plików · 1 braków · 1 niezgodności');
    expect(files).toContain('Przykładowe niezgodne pliki');
    expect(files).toContain('Niezgodny plik: libraries/a.jar');
    expect(rowText(view.container, 'Java 17')).toContain('Brak zainstalowanej Java NOLT. Otwórz zakładkę Java.');
    expect(view.container.querySelectorAll('.launch-indicator.error')).toHaveLength(2);
    expect(textOf(view.container)).not.toContain('Pliki i Java gotowe.');
    buttonNamed(view.container, 'Przygotuj wymaganą Javę')!.click();
    await settle();
    expect(shell.named('nolt_queue_submit')).toEqual([{ kind: 'java', version: '17' }]);
    expect(actions.java).toHaveBeenCalled();
  });

  it('cannot launch an unsupported version or loader, nor while a game runs', async () => {
    installShell({ nolt_instance_info: () => ({ path: '/x', prepared: true, mods: [], resourcepacks: [], shaderpacks: [] }) });
    const old = dialogProps({ profile: { ...vanilla, version: '1.19.4' } });
    view = mount(<LaunchReadiness {...old.props} />);
    expect(rowText(view.container, 'Pliki Minecraft Vanilla')).toContain('Wersja poza zakresem 1.20.x / 1.21.x');
    expect(view.container.querySelector('.launch-indicator.error')).not.toBeNull();
    expect(buttonNamed(view.container, 'Uruchom grę')!.disabled).toBe(true);
    view.unmount();

    const forge = dialogProps({ profile: { ...vanilla, loader: 'Forge' } });
    view = mount(<LaunchReadiness {...forge.props} />);
    expect(textOf(view.container)).toContain('Start obsługuje Vanilla, Fabric i Quilt 1.20.x / 1.21.x.');
    expect(buttonNamed(view.container, 'Uruchom grę')!.disabled).toBe(true);
    view.unmount();

    const running = dialogProps({ gameStatus: { ...idle, state: 'running', instance: 'v', preparationMs: 1234 } });
    view = mount(<LaunchReadiness {...running.props} />);
    expect(buttonNamed(view.container, 'Minecraft działa')!.disabled).toBe(true);
    expect(buttonNamed(view.container, 'Sprawdź gotowość')!.disabled).toBe(true);
    expect(textOf(view.container)).toContain('Proces Minecraft został uruchomiony. 1.23 s');
  });

  it('words the game state of its own instance only', () => {
    expect(preparationText(1234)).toBe('1.23 s');
    expect(gameStateLine({ ...idle, state: 'exited', instance: 'v', exitCode: 0 }, 'v')).toBe('Minecraft został zamknięty.');
    expect(gameStateLine({ ...idle, state: 'error', instance: 'v', exitCode: 143 }, 'v')).toBe('Proces Minecraft zakończył się błędem. 143');
    expect(gameStateLine({ ...idle, state: 'error', instance: 'v' }, 'v')).toBe('Proces Minecraft zakończył się błędem.');
    expect(gameStateLine({ ...idle, state: 'running', instance: 'other', preparationMs: 5 }, 'v')).toBe('');
  });
});

describe('the play action', () => {
  function Player({ props, profile }: { props: PageViewProps; profile: StoredProfile }) {
    const play = usePlayInstance(props);
    return (
      <button type="button" onClick={() => play(profile)}>
        play
      </button>
    );
  }
  function playProps(patch: Partial<PageViewProps> = {}) {
    return {
      gameStatus: idle,
      accountStatus: signedIn,
      navigateTo: vi.fn(),
      dialogs: { openReadiness: vi.fn() },
      setLaunchError: vi.fn(),
      handleGameStatus: vi.fn(),
      ...patch,
    } as unknown as PageViewProps;
  }
  async function press(props: PageViewProps, profile: StoredProfile) {
    view?.unmount();
    view = mount(<Player props={props} profile={profile} />);
    buttonNamed(view.container, 'play')!.click();
    await settle();
  }

  it('sends a signed-out player to the account page and an unsupported instance to its readiness check', async () => {
    const shell = installShell();
    for (const account of [null, { signedIn: false, busy: false, canRenew: false }]) {
      const props = playProps({ accountStatus: account });
      await press(props, vanilla);
      expect(props.navigateTo).toHaveBeenCalledWith('profile');
    }
    const props = playProps();
    await press(props, { ...vanilla, version: '1.19.4' });
    expect(props.dialogs.openReadiness).toHaveBeenCalledWith(expect.objectContaining({ version: '1.19.4' }));
    expect(shell.calls).toEqual([]);
  });

  it('launches, asks first for mods, and shows a refusal in the alert bar', async () => {
    const shell = installShell({ nolt_game_launch: () => ({ ...idle, state: 'running', instance: 'v' }) });
    let props = playProps({ accountStatus: { signedIn: false, busy: false, canRenew: true } });
    await press(props, vanilla);
    expect(shell.named('nolt_game_launch')).toEqual([{ id: 'v', allowMods: false }]);
    expect(props.handleGameStatus).toHaveBeenCalledWith(expect.objectContaining({ state: 'running' }));

    vi.spyOn(window, 'confirm').mockReturnValue(false);
    props = playProps();
    await press(props, fabric);
    expect(shell.named('nolt_game_launch')).toHaveLength(1);

    shell.on('nolt_game_launch', () => {
      throw 'Najpierw zaloguj się na konto Minecraft.';
    });
    props = playProps();
    await press(props, vanilla);
    expect(props.setLaunchError).toHaveBeenLastCalledWith('Najpierw zaloguj się na konto Minecraft.');

    props = playProps({ gameStatus: { ...idle, state: 'running', instance: 'v' } });
    await press(props, vanilla);
    expect(shell.named('nolt_game_launch')).toHaveLength(2);
  });
});
