// Files the page writes itself reach the user as downloads: the text becomes a blob,
// a temporary object address points at it and a link with a download name is clicked.
// The address is released a little later, so the web view has read the blob by then.

export const jsonMediaType = 'application/json';

/** How long a download's object address lives after the click. */
export const shortReleaseDelayMs = 1000;
export const longReleaseDelayMs = 3000;

/**
 * Offers `text` as the file `fileName`. A failure to make the object or to click the link
 * is thrown to the caller; the release of the address is scheduled in any case.
 */
export function offerDownload(text: string, fileName: string, releaseDelayMs: number): void {
  offerBlob(new Blob([text], { type: jsonMediaType }), fileName, releaseDelayMs);
}

/** Offers the blob as the file `fileName`; see `offerDownload`. */
export function offerBlob(blob: Blob, fileName: string, releaseDelayMs: number): void {
  const address = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = address;
    link.download = fileName;
    link.rel = 'noopener';
    // Attached for the click: some engines ignore clicks on links outside the document.
    document.body.append(link);
    try {
      link.click();
    } finally {
      link.remove();
    }
  } finally {
    setTimeout(() => URL.revokeObjectURL(address), releaseDelayMs);
  }
}

/** The migration files' download: a JSON text whose address lives for 3 s. */
export function downloadTextFile(text: string, fileName: string): void {
  offerDownload(text, fileName, longReleaseDelayMs);
}
