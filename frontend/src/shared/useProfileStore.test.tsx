import { beforeEach, describe, expect, it } from 'vitest';
import { defaultPreferences, holdStoreSaves, profileStoreKey, toggleFavourite, updatePreferences } from './store';
import { useProfileStore, type ProfileStoreState } from './useProfileStore';
import { mount } from '../testing/render';
import { act } from 'react';

let state: ProfileStoreState;

function Probe({ storage }: { storage?: () => Storage }) {
  state = useProfileStore(storage);
  return <p>{state.storageFailed ? 'failed' : 'saved'}</p>;
}

const localOnly = () => window.localStorage;

beforeEach(() => {
  localStorage.clear();
});

describe('page store in the root component', () => {
  it('writes the default record at start when the key is missing', () => {
    const view = mount(<Probe storage={localOnly} />);
    expect(view.container.textContent).toBe('saved');
    expect(JSON.parse(localStorage.getItem(profileStoreKey)!)).toEqual({ instances: [], preferences: defaultPreferences });
    view.unmount();
  });

  it('does not save over data imported while the page waits to reload', () => {
    const view = mount(<Probe storage={localOnly} />);
    const imported = JSON.stringify({ instances: [], preferences: { ...defaultPreferences, accent: '#abcdef' } });
    holdStoreSaves(true);
    localStorage.setItem(profileStoreKey, imported);
    try {
      act(() => state.setStore((current) => updatePreferences(current, { accent: '#123456' })));
      expect(localStorage.getItem(profileStoreKey)).toBe(imported);
    } finally {
      holdStoreSaves(false);
      view.unmount();
    }
  });

  it('saves after every change', () => {
    const view = mount(<Probe storage={localOnly} />);
    act(() => state.setStore((current) => updatePreferences(current, { accent: '#123456' })));
    expect(JSON.parse(localStorage.getItem(profileStoreKey)!).preferences.accent).toBe('#123456');
    view.unmount();
  });

  it('keeps an unreadable record untouched through edits and reports the failure', () => {
    const damaged = '{"instances":{"a":{"id":"a"}},"preferences":{}}';
    localStorage.setItem(profileStoreKey, damaged);
    const view = mount(<Probe storage={localOnly} />);
    expect(view.container.textContent).toBe('failed');
    expect(state.store.instances).toEqual([]);
    act(() => state.setStore((current) => updatePreferences(current, { compact: true })));
    act(() => state.setStore((current) => toggleFavourite(current, 'a')));
    expect(view.container.textContent).toBe('failed');
    expect(localStorage.getItem(profileStoreKey)).toBe(damaged);
    view.unmount();
  });

  it('shows the stored list with default preferences but writes nothing when preferences is not an object', () => {
    const text = JSON.stringify({ instances: [{ id: 'a', name: 'A', version: '1.21', loader: 'Vanilla', ram: 2 }], preferences: true });
    localStorage.setItem(profileStoreKey, text);
    const view = mount(<Probe storage={localOnly} />);
    expect(state.store.instances).toHaveLength(1);
    expect(state.store.preferences).toEqual(defaultPreferences);
    expect(view.container.textContent).toBe('failed');
    expect(localStorage.getItem(profileStoreKey)).toBe(text);
    view.unmount();
  });

  it('reports a failure when local storage is unavailable, and recovers when a save succeeds', () => {
    let available = false;
    const storage = () => {
      if (!available) throw new DOMException('disabled', 'SecurityError');
      return window.localStorage;
    };
    const view = mount(<Probe storage={storage} />);
    expect(view.container.textContent).toBe('failed');
    available = true;
    act(() => state.setStore((current) => updatePreferences(current, { ram: 6 })));
    expect(view.container.textContent).toBe('saved');
    view.unmount();
  });
});
