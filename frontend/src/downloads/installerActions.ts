// The queue submit and the cancel of an installer view, the same for every view: both
// clear or set the view's error line, then refresh the queue and read the status again,
// also after a failed cancel (the job may have ended meanwhile).

import type { QueueModel } from '../shell/viewProps';
import { errorText, invokeCommand } from '../shared/invoke';
import { useSingleFlight } from './useSingleFlight';

export interface InstallerActions {
  /** True while a submit is under way. */
  submitting: boolean;
  /** Puts a job of `kind` for `version` into the queue, one submit at a time. */
  submit: (kind: string, version: string) => Promise<void>;
  /** Sends the area's cancel command. */
  cancel: (command: string) => Promise<void>;
}

export function useInstallerActions(queue: QueueModel, poll: () => Promise<void>, setError: (text: string) => void): InstallerActions {
  const { busy: submitting, run } = useSingleFlight();
  const refresh = () => {
    queue.refresh();
    void poll();
  };
  const submit = (kind: string, version: string) =>
    run(async () => {
      setError('');
      try {
        await invokeCommand('nolt_queue_submit', { kind, version });
      } catch (failure) {
        setError(errorText(failure));
        return;
      }
      refresh();
    });
  const cancel = async (command: string) => {
    try {
      await invokeCommand(command);
    } catch (failure) {
      setError(errorText(failure));
    }
    refresh();
  };
  return { submitting, submit, cancel };
}
