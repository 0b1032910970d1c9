// The skin editor in headless Chromium against the real core: skins built at run time
// show in the right places of the 3D model, the flat front and back pictures and the
// texture (both arms of a 64 × 32 skin); a quick stroke leaves no gaps, undo and redo
// step through it, a fill stays in its piece; saving fills the library and the active
// skin, the export is a PNG; an imported 64 × 32 file turns the model choice off; the
// account's skin comes from the fake game services and an edited one goes back to them.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { fakesMissing, startAccountFakes } from './accountWorld.mjs';
import { faceColours as colour, olderSkin, partsSkin } from './skinPng.mjs';
import { launchBrowser, openPage, screenshot, startHarness, until } from './support.mjs';

let harness;
let browser;

before(async () => {
  harness = await startHarness();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
});

const button = (page, name) => page.getByRole('button', { name, exact: true });
const activeSkin = (png, slim = false) => ({ 'nolt.skin.preview.v1': JSON.stringify({ png: png.toString('base64'), slim }) });

async function openEditor(page) {
  await button(page, 'Personalizacja').click();
  await page.locator('.skin-editor').waitFor();
}

/** The RGBA pixels of the canvas with the label, once it has been drawn. */
async function canvasPixels(page, label) {
  const canvas = page.locator(`canvas[aria-label="${label}"]`);
  await canvas.waitFor();
  const { width, height, data } = await canvas.evaluate((element) => {
    const image = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    return { width: image.width, height: image.height, data: [...image.data] };
  });
  return { width, height, at: (x, y) => data.slice((Math.floor(y) * width + Math.floor(x)) * 4, (Math.floor(y) * width + Math.floor(x)) * 4 + 4) };
}

const shaded = (rgba, light) => [...rgba.slice(0, 3).map((value) => Math.floor(value * light)), 255];
/** True when two colours differ by at most 2 in each channel (the model's affine drawing may blend an edge). */
const near = (a, b) => a.every((value, i) => Math.abs(value - b[i]) <= 2);

async function waitForPixel(page, label, x, y, expected) {
  const found = async () => (await canvasPixels(page, label)).at(x, y);
  try {
    await until(`${label} at ${x}, ${y}`, async () => near(await found(), expected), 5000);
  } catch {
    assert.deepEqual(await found(), expected, `${label} at ${x}, ${y}`);
  }
}

/** The canvas's box once the whole canvas lies in the window. */
async function boxInView(canvas) {
  await canvas.evaluate((element) => element.scrollIntoView({ block: 'center' }));
  return canvas.boundingBox();
}

const modelLabel = 'Obracany przestrzenny model skina. Kliknij ścianę, aby wybrać ją do edycji.';
const frontLabel = 'Edytowalny skin z przodu';
const backLabel = 'Edytowalny skin od tyłu';
const textureLabel = 'Edytowalna tekstura skina';

/** Screen points of the model's front faces when it faces the viewer (yaw and pitch 0). */
const straightOn = {
  head: [160, 170 - 8.6 * 11],
  body: [160, 170 - 8.6 * 2],
  rightArm: (column) => [160 - 8.6 * (8 - column - 0.5), 170 - 8.6 * 2],
  leftArm: (column) => [160 + 8.6 * (4 + column + 0.5), 170 - 8.6 * 2],
  rightLeg: [160 - 8.6 * 2, 170 + 8.6 * 10],
  leftLeg: [160 + 8.6 * 2, 170 + 8.6 * 10],
};

describe('skin editor views', () => {
  test('a 64×64 skin shows in the right places of the model, the front and back pictures and the texture', async () => {
    const { page, errors, close } = await openPage(browser, harness, { storage: activeSkin(partsSkin()) });
    try {
      await openEditor(page);
      assert.equal(await page.getByRole('textbox', { name: 'Nazwa skina' }).inputValue(), 'Mój skin');
      await page.locator(`canvas[aria-label="${modelLabel}"]`).waitFor();
      await screenshot(page, 'skin-editor-3d');

      await button(page, 'Na wprost').click();
      const light = 0.98;
      await waitForPixel(page, modelLabel, ...straightOn.head, shaded(colour.head, light));
      const model = await canvasPixels(page, modelLabel);
      assert.ok(near(model.at(...straightOn.body), shaded(colour.body, light)));
      assert.ok(near(model.at(...straightOn.rightArm(1)), shaded(colour.rightArm, light)));
      assert.ok(near(model.at(...straightOn.leftArm(1)), shaded(colour.leftArm, light)));
      assert.ok(near(model.at(...straightOn.rightLeg), shaded(colour.rightLeg, light)));
      assert.ok(near(model.at(...straightOn.leftLeg), shaded(colour.leftLeg, light)));
      // The head overlay's white band lies over the top rows of the face.
      assert.ok(near(model.at(160, 170 - 8.6 * 15.5), shaded(colour.headOverlay, light)));
      await screenshot(page, 'skin-editor-3d-straight');

      await page.getByRole('tab', { name: 'Przód', exact: true }).click();
      await waitForPixel(page, frontLabel, 8, 4, colour.head);
      const front = await canvasPixels(page, frontLabel);
      assert.deepEqual([front.width, front.height], [16, 32]);
      assert.deepEqual(front.at(8, 0), colour.headOverlay);
      assert.deepEqual(front.at(8, 14), colour.body);
      assert.deepEqual(front.at(1, 12), colour.rightArm);
      assert.deepEqual(front.at(13, 12), colour.leftArm);
      assert.deepEqual(front.at(5, 25), colour.rightLeg);
      assert.deepEqual(front.at(9, 25), colour.leftLeg);
      assert.deepEqual(front.at(0, 0), [0, 0, 0, 0]);
      await screenshot(page, 'skin-editor-front');

      await page.getByRole('tab', { name: 'Tył', exact: true }).click();
      await waitForPixel(page, backLabel, 8, 4, colour.headBack);
      assert.deepEqual((await canvasPixels(page, backLabel)).at(8, 14), colour.other);
      await screenshot(page, 'skin-editor-back');

      await page.getByRole('tab', { name: 'Tekstura UV', exact: true }).click();
      await waitForPixel(page, textureLabel, 10, 10, colour.head);
      assert.match(await page.locator('.skin-stage-note').innerText(), /Pełna tekstura — dostęp do wszystkich boków i warstw\./);
      await screenshot(page, 'skin-editor-texture');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('a 64×32 skin has both arms, the left ones mirrored, and no model choice', async () => {
    const { page, errors, close } = await openPage(browser, harness, { storage: activeSkin(olderSkin(), true) });
    try {
      await openEditor(page);
      await button(page, 'Na wprost').click();
      // Column 0 of the right arm is the texture's column 44 (blue); the mirrored left arm starts with column 47.
      await waitForPixel(page, modelLabel, ...straightOn.rightArm(0), shaded(colour.rightArm, 0.98));
      const model = await canvasPixels(page, modelLabel);
      assert.ok(near(model.at(...straightOn.rightArm(3)), shaded(colour.leftArm, 0.98)));
      assert.ok(near(model.at(...straightOn.leftArm(0)), shaded(colour.leftArm, 0.98)));
      assert.ok(near(model.at(...straightOn.leftArm(3)), shaded(colour.rightArm, 0.98)));
      assert.ok(near(model.at(...straightOn.leftLeg), shaded(colour.rightLeg, 0.98)));
      assert.equal(await page.getByRole('combobox', { name: 'Model', exact: true }).isDisabled(), true);
      assert.match(await page.locator('.skin-stage-note').innerText(), /Format starszy: kończyny są lustrzane\./);
      await screenshot(page, 'skin-editor-64x32-3d');

      await page.getByRole('tab', { name: 'Przód', exact: true }).click();
      await waitForPixel(page, frontLabel, 0, 12, colour.rightArm);
      const front = await canvasPixels(page, frontLabel);
      assert.deepEqual(front.at(3, 12), colour.leftArm);
      assert.deepEqual(front.at(12, 12), colour.leftArm);
      assert.deepEqual(front.at(15, 12), colour.rightArm);
      assert.deepEqual(front.at(9, 25), colour.rightLeg);
      await screenshot(page, 'skin-editor-64x32-front');

      // The overlay layer of a 64×32 skin has only the head.
      await page.getByRole('tab', { name: 'Model 3D', exact: true }).click();
      await button(page, 'Warstwa zewn.').click();
      await page.getByRole('combobox', { name: 'Część modelu' }).selectOption('body');
      await page.getByText('Ten format nie obsługuje nakładki na wybranej części. Wybierz podstawę lub skin 64×64.').waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('skin editing', () => {
  test('a quick stroke leaves no gaps, undo and redo step through it, and a fill stays in its piece', async () => {
    const { page, errors, close } = await openPage(browser, harness);
    try {
      await openEditor(page);
      assert.equal(await page.getByRole('textbox', { name: 'Nazwa skina' }).inputValue(), 'Nowy skin');
      await page.getByRole('tab', { name: 'Tekstura UV', exact: true }).click();
      await button(page, 'Kolor #d74739').click();
      const board = page.locator(`canvas[aria-label="${textureLabel}"]`);
      const box = await boxInView(board);
      const scale = box.width / 64;
      const point = (x, y) => [box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale];
      const before = await canvasPixels(page, textureLabel);
      await page.mouse.move(...point(2, 40));
      await page.mouse.down();
      await page.mouse.move(...point(60, 44), { steps: 1 });
      await page.mouse.up();
      await screenshot(page, 'skin-editor-stroke');
      const red = [0xd7, 0x47, 0x39, 255];
      await waitForPixel(page, textureLabel, 60, 44, red);
      const after = await canvasPixels(page, textureLabel);
      const gaps = [];
      for (let x = 2; x <= 60; x += 1) {
        if (![40, 41, 42, 43, 44].some((y) => near(after.at(x, y), red))) gaps.push(x);
      }
      assert.deepEqual(gaps, []);

      await button(page, '↶ Cofnij').click();
      await waitForPixel(page, textureLabel, 30, 42, before.at(30, 42));
      assert.equal(await button(page, '↶ Cofnij').isDisabled(), true);
      await button(page, '↷ Ponów').click();
      await waitForPixel(page, textureLabel, 60, 44, red);

      // A fill on the front view: the head's front turns blue, its right side (same colour) does not.
      await page.getByRole('tab', { name: 'Przód', exact: true }).click();
      await button(page, 'Wypełnij').click();
      await button(page, 'Kolor #3c7fc6').click();
      const frontBoard = page.locator(`canvas[aria-label="${frontLabel}"]`);
      const frontBox = await boxInView(frontBoard);
      await page.mouse.click(frontBox.x + 5.5 * (frontBox.width / 16), frontBox.y + 5.5 * (frontBox.height / 32));
      await page.getByRole('tab', { name: 'Tekstura UV', exact: true }).click();
      const blue = [0x3c, 0x7f, 0xc6, 255];
      await waitForPixel(page, textureLabel, 9, 13, blue);
      const filled = await canvasPixels(page, textureLabel);
      assert.deepEqual(filled.at(7, 13), before.at(7, 13));
      assert.deepEqual(filled.at(16, 13), before.at(16, 13));
      assert.deepEqual(filled.at(10, 0), before.at(10, 0));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('saving fills the library and sets the active skin; the export is a PNG under a safe name', async () => {
    const { page, errors, close } = await openPage(browser, harness);
    try {
      await openEditor(page);
      await page.getByRole('textbox', { name: 'Nazwa skina' }).fill('Zbroja/test:1');
      await button(page, 'Zapisz i ustaw').click();
      await page.getByRole('status').filter({ hasText: 'Zapisano i ustawiono lokalny skin NOLT.' }).waitFor();
      const stored = await page.evaluate(() => ({
        library: JSON.parse(localStorage.getItem('nolt.skins.library.v1')),
        active: JSON.parse(localStorage.getItem('nolt.skin.preview.v1')),
      }));
      assert.equal(stored.library.length, 1);
      assert.equal(stored.library[0].name, 'Zbroja/test:1');
      assert.deepEqual(stored.library[0].skin, stored.active);
      const png = Buffer.from(stored.active.png, 'base64');
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [64, 64]);

      await page.getByText('Moje skiny · 1/20').click();
      await page.locator('.skin-library-item').getByText('Aktywny').waitFor();
      await screenshot(page, 'skin-editor-library');

      const [download] = await Promise.all([page.waitForEvent('download'), button(page, 'Eksportuj PNG').click()]);
      assert.equal(download.suggestedFilename(), 'Zbroja_test_1.png');
      const exported = await readFile(await download.path());
      assert.deepEqual(exported, png);

      // Saving again keeps the entry; a copy makes a second one.
      await button(page, 'Zapisz i ustaw').click();
      await button(page, 'Zapisz kopię').click();
      await page.getByText('Moje skiny · 2/20').waitFor();

      // The home page shows the active skin from the front.
      await button(page, 'Strona główna').click();
      await waitForPixel(page, 'Skin z przodu', 8, 4, [0xaa, 0x85, 0x69, 255]);
      await screenshot(page, 'home-skin');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('an imported 64×32 file is named after the file and turns the model choice off', async () => {
    const { page, errors, close } = await openPage(browser, harness);
    try {
      await openEditor(page);
      await page.locator('input[type="file"]').setInputFiles({ name: 'stary.PNG', mimeType: 'image/png', buffer: olderSkin() });
      await page.getByRole('combobox', { name: 'Model', exact: true }).and(page.locator(':disabled')).waitFor();
      assert.equal(await page.getByRole('textbox', { name: 'Nazwa skina' }).inputValue(), 'stary');
      await page.locator('input[type="file"]').setInputFiles({ name: 'zly.png', mimeType: 'image/png', buffer: Buffer.from('not a png') });
      await page.getByRole('alert').filter({ hasText: 'Wymagany PNG 64×64 albo 64×32.' }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('the account skin through the fake game services', { skip: fakesMissing }, () => {
  let fakes;
  let accountHarness;
  before(async () => {
    fakes = await startAccountFakes();
    accountHarness = await startHarness({ settings: fakes.settings() });
    const signedIn = await accountHarness.invoke('nolt_account_sign_in', { renew: false });
    assert.equal(signedIn.ok?.signedIn, true, JSON.stringify(signedIn));
  });
  after(async () => {
    await accountHarness?.stop();
    await fakes?.stop();
  });

  test('loads the account skin, uploads an edited one, and fetches a 64×32 skin with both arms', async () => {
    const { page, errors, close } = await openPage(browser, accountHarness);
    page.on('dialog', (dialog) => dialog.accept());
    try {
      await openEditor(page);
      // The page root fetches the account's skin once the status says signed in.
      await page.getByRole('textbox', { name: 'Nazwa skina' }).and(page.locator('[value="Skin konta"]')).waitFor({ timeout: 15000 });
      assert.equal(await page.getByRole('combobox', { name: 'Model', exact: true }).isDisabled(), false);
      await screenshot(page, 'skin-editor-account-skin');

      await page.getByRole('tab', { name: 'Tekstura UV', exact: true }).click();
      await button(page, 'Kolor #d74739').click();
      const board = page.locator(`canvas[aria-label="${textureLabel}"]`);
      const box = await boxInView(board);
      const scale = box.width / 64;
      await page.mouse.move(box.x + 8.5 * scale, box.y + 10.5 * scale);
      await page.mouse.down();
      await page.mouse.move(box.x + 15.5 * scale, box.y + 10.5 * scale, { steps: 1 });
      await page.mouse.up();
      const red = [0xd7, 0x47, 0x39, 255];
      await waitForPixel(page, textureLabel, 15, 10, red);

      const [download] = await Promise.all([page.waitForEvent('download'), button(page, 'Eksportuj PNG').click()]);
      const edited = await readFile(await download.path());
      await button(page, 'Ustaw na koncie Minecraft').click();
      await page.getByRole('status').filter({ hasText: 'Minecraft potwierdził zmianę skina.' }).waitFor({ timeout: 15000 });
      const upload = await fakes.ask({ uploads: true });
      assert.equal(upload.count, 1);
      assert.equal(upload.variant, 'classic');
      assert.deepEqual(Buffer.from(upload.png, 'base64'), edited);

      // The uploaded skin is now the account's: fetched again, it holds the stroke.
      await button(page, 'Nowy').click();
      await button(page, 'Pobierz skin konta').click();
      await page.getByRole('textbox', { name: 'Nazwa skina' }).and(page.locator('[value="Skin konta"]')).waitFor();
      await waitForPixel(page, textureLabel, 12, 10, red);

      assert.deepEqual(await fakes.ask({ skin: '64x32', slim: false }), { ok: true });
      await button(page, 'Pobierz skin konta').click();
      await page.getByRole('combobox', { name: 'Model', exact: true }).and(page.locator(':disabled')).waitFor();
      await page.getByRole('tab', { name: 'Model 3D', exact: true }).click();
      await button(page, 'Na wprost').click();
      const model = await canvasPixels(page, modelLabel);
      const drawn = (point) => model.at(...point)[3] === 255;
      assert.ok([0, 3].every((column) => drawn(straightOn.rightArm(column)) && drawn(straightOn.leftArm(column))), 'both arms are drawn');
      await screenshot(page, 'skin-editor-account-64x32');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
