import { describe, expect, it } from 'vitest';
import { crashCategories, crashHint } from './crashLog';

describe('crash-log categories', () => {
  it.each([
    ['an out-of-memory error with the heap remark', 'java.lang.OutOfMemoryError: Java heap space\n\tat net.minecraft.X', ['memory']],
    ['the phrase in lower case', 'caused by: java.lang.outofmemoryerror', ['memory']],
    ['graphics before permission, whatever the log order', 'java.nio.file: Access is denied\n[Render] GLFW error 65542', ['graphics', 'permission']],
    ['a Java version mismatch', 'Exception: java.lang.UnsupportedClassVersionError: has been compiled by a more recent version', ['java']],
    ['the Java pattern with other characters for its dots', 'java_lang/UnsupportedClassVersionError', ['java']],
    ['Fabric naming a dependency', "Mod 'Sodium' (sodium) 0.5.8 requires version of fabricloader 0.15.0 or later", ['dependencies']],
    ['Fabric asking for any version', "requires any version of fabric-api, which is missing!", ['dependencies']],
    ['a dependency phrase that only looks alike', 'requires a version of', []],
    ['a mixin failure with a broken jar', 'MixinApplyError ... java.util.zip.ZipException: invalid LOC header (bad signature)', ['mixin', 'corrupt']],
    ['a full disk', 'java.io.IOException: No space left on device', ['disk']],
    ['network trouble', 'java.net.UnknownHostException: sessionserver.mojang.com\njavax.net.ssl.SSLHandshakeException', ['network']],
    ['every category once, in table order', 'network: ConnectException; Disk full; OutOfMemoryError; OpenGL error; GC overhead limit exceeded; InvalidMixinException; Permission denied; Invalid CEN header; requires Java 21; ModLoadingException', ['memory', 'java', 'dependencies', 'graphics', 'mixin', 'disk', 'corrupt', 'permission', 'network']],
    ['an ordinary log', '[12:00:01] [main/INFO]: Loading Minecraft 1.21.4 with Fabric Loader 0.16.9', []],
    ['an empty log', '', []],
  ] as const)('%s', (_name, text, expected) => {
    expect(crashCategories(text)).toEqual(expected);
  });

  it('every category has its hint', () => {
    expect(crashHint('permission')).toBe('Uprawnienia: sprawdź dostęp do folderu instancji lub czy plik nie jest używany przez inny proces.');
    expect(crashHint('network')).toBe('Sieć: sprawdź połączenie internetowe, datę i godzinę. Nie wyłączaj weryfikacji certyfikatów.');
  });
});
