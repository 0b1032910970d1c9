// The game versions the launcher supports, the same rule as the core's own test:
// "1.20" or "1.21", optionally followed by "." and one to three ASCII digits.

const supportedVersion = /^1\.2[01](?:\.[0-9]{1,3})?$/;

export function isSupportedGameVersion(text: unknown): boolean {
  return typeof text === 'string' && supportedVersion.test(text);
}
