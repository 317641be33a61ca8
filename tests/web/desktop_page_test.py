"""The web page in a desktop-sized headless Chromium against the real program: log in, read
the main menu's key bar, open the scene editor with F1, type levels and read them on the
Art-Net wire, click a key bar button, hand the keyboard between two pages, answer questions in
page dialogs, and see the screen's colours in a screenshot. The page's stream decoder and key
mapping are checked in the same browser."""


from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import page_harness as h

# The main menu's first page, as its key bar labels them.
PAGE1_LABELS = ['シーン', 'チｪｲｽ', 'キュー', '年ﾀｲﾏｰ', '内ｸﾛｯｸ', '時ｺｰﾄﾞ', 'ﾄﾘｶﾞｰ', '設定', 'その他',
                'ヘルプ', '終了']
SCENE_EDITOR_TITLE = 'シーンの編集'


def framed(type_byte, payload=b''):
    body = bytes([type_byte]) + payload
    return len(body).to_bytes(4, 'little') + body


def string(text_bytes):
    return len(text_bytes).to_bytes(2, 'little') + text_bytes


class DesktopPage(h.PageTest):
    window = (1280, 900)

    def press(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def test_1_a_wrong_password_is_refused_and_the_right_one_shows_the_main_menu(self):
        self.driver.get(self.program.url())
        self.log_in('not the password')
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: d.find_element(By.ID, 'login-error').text != '')
        self.assertTrue(self.driver.find_element(By.ID, 'login').is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, 'main').is_displayed())

        self.log_in()
        self.wait_connected()
        self.wait_text('ヘルプ')
        bar = [line for line in self.screen_text().split('\n') if 'ヘルプ' in line][0]
        for label in PAGE1_LABELS:
            self.assertIn(label, bar)
        # The status panels under the screen carry the program's status texts.
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: 'NET:' in d.find_element(By.ID, 'status-1').text)
        self.assertEqual(self.driver.find_element(By.ID, 'holder').text, 'You hold the keyboard')

    def test_2_the_screenshot_shows_the_screens_colours(self):
        # Scaled to the window: the screen takes its whole width, or the whole height that the
        # panels and the touch keys below it leave.
        fill = self.driver.execute_script('''
            const c = document.getElementById('screen').getBoundingClientRect();
            const below = document.getElementById('below-screen').getBoundingClientRect();
            return [c.width / window.innerWidth, below.bottom / window.innerHeight];''')
        self.assertTrue(fill[0] > 0.98 or fill[1] > 0.98, fill)
        canvas = self.driver.find_element(By.ID, 'screen')
        width, height, rows = h.png_pixels(canvas.screenshot_as_png)
        counts = {}
        for row in rows[::2]:
            for pixel in row[::2]:
                counts[pixel] = counts.get(pixel, 0) + 1
        total = sum(counts.values())
        # The screen background set in QZT.INI, not the page's own; and more than a blank field.
        self.assertGreater(counts.get(h.SCREEN_BG_RGB, 0), total // 20,
                           'most frequent colours: %s' % sorted(counts.items(), key=lambda kv: -kv[1])[:5])
        self.assertGreater(len([c for c, n in counts.items() if n > total // 1000]), 3)

    def test_3_the_stream_decoder_refuses_what_it_cannot_read(self):
        good_caption = framed(5, string('キュー'.encode()))
        cases = [
            ('a caption', good_caption, 'ok'),
            ('a length that does not match', good_caption[:-1], 'refused'),
            ('an unknown type', framed(13), 'refused'),
            ('a payload shorter than its fields', framed(2, b'\x5c\x1e'), 'refused'),
            ('bytes after the fields', framed(2, b'\x5c\x1e\x1c\x14\x00'), 'refused'),
            ('a string that is not UTF-8', framed(5, string(b'\x83\x56')), 'refused'),
            ('a run past the last column', framed(3, b'\x01\x00' + bytes([0, 127, 2]) + b'\0' * 8 + b'AB'), 'refused'),
            ('a run of no cells', framed(3, b'\x01\x00' + bytes([0, 0, 0]) + b'\0' * 8), 'refused'),
            ('a status panel out of range', framed(6, b'\x03' + string(b'x')), 'refused'),
            ('a flag that is neither 0 nor 1', framed(4, b'\x00\x00\x02'), 'refused'),
            ('a dialog of an unknown kind', framed(9, b'\x01\x00\x00\x00\x06'), 'refused'),
            ('a message box of an unknown kind', framed(9, b'\x01\x00\x00\x00\x01\x02' + string(b'') * 3), 'refused'),
        ]
        for what, message, expected in cases:
            with self.subTest(what):
                got = self.driver.execute_script("""
                    try { window.qzt.decodeMessage(new Uint8Array(arguments[0]).buffer); return 'ok'; }
                    catch (e) { return e instanceof window.qzt.StreamError ? 'refused' : 'crashed: ' + e; }
                """, list(message))
                self.assertEqual(got, expected)

    def test_4_keys_and_answers_are_encoded_as_the_program_reads_them(self):
        encoded = self.driver.execute_script("""
            const e = window.qzt.encode;
            return [e.key(123, 3), e.click(5, 28, 1, 4), e.dialogAnswer(258, 1, -1, 'ａ'),
                    e.hello('x', true), e.takeKeyboard()].map((b) => Array.from(b));
        """)
        self.assertEqual(bytes(encoded[0]), framed(65, b'\x7b\x00\x03'))
        self.assertEqual(bytes(encoded[1]), framed(66, bytes([5, 28, 1, 4])))
        self.assertEqual(bytes(encoded[2]), framed(68, b'\x02\x01\x00\x00\x01\xff\xff\xff\xff' + string('ａ'.encode())))
        self.assertEqual(bytes(encoded[3]), framed(64, b'\x01\x00' + string(b'x') + b'\x01'))
        self.assertEqual(bytes(encoded[4]), framed(67))

        # Physical keys as the desktop window translates them; keypad keys by Num Lock.
        cases = [
            ({'code': 'F1', 'key': 'F1'}, 112), ({'code': 'F12', 'key': 'F12'}, 123),
            ({'code': 'KeyH', 'key': 'h'}, 72), ({'code': 'KeyH', 'key': 'H'}, 72),
            ({'code': 'Digit5', 'key': '%'}, 53), ({'code': 'Numpad5', 'key': '5'}, 101),
            ({'code': 'Numpad8', 'key': 'ArrowUp'}, 38), ({'code': 'NumpadEnter', 'key': 'Enter'}, 13),
            ({'code': 'Period', 'key': '.'}, 190), ({'code': 'NumpadDecimal', 'key': '.'}, 110),
            ({'code': 'Escape', 'key': 'Escape'}, 27), ({'code': 'Backspace', 'key': 'Backspace'}, 8),
            ({'code': 'ShiftLeft', 'key': 'Shift'}, 0), ({'code': '', 'key': '7'}, 55),
        ]
        for event, vk in cases:
            with self.subTest(event=event):
                self.assertEqual(self.driver.execute_script('return window.qzt.virtualKeyOf(arguments[0])', event), vk)

    def choose_red(self, dialog):
        buttons = {b.text: b for b in dialog.find_elements(By.CSS_SELECTOR, '.menu button')}
        self.assertEqual(set(buttons), {'開く', '閉じる', '赤'})  # the heading is no choice
        self.assertFalse(buttons['閉じる'].is_enabled())
        buttons['赤'].click()

    def test_5_every_kind_of_dialog_answers_as_the_program_reads_it(self):
        # Dialogs fed to the page as the socket would bring them; the answers are caught
        # before the socket (the program asked none of these).
        self.driver.execute_script("""
            window.caught = [];
            WebSocket.prototype.realSend = WebSocket.prototype.realSend || WebSocket.prototype.send;
            WebSocket.prototype.send = function (data) { window.caught.push(Array.from(new Uint8Array(data))); };
        """)
        s = lambda text: string(text.encode())
        u32 = lambda v: v.to_bytes(4, 'little')
        item = lambda ident, enabled, depth, caption: ident.to_bytes(4, 'little', signed=True) + bytes([enabled, depth]) + s(caption)
        answer = lambda ident, result, value=0, text='': framed(68, u32(ident) + bytes([result]) + value.to_bytes(4, 'little', signed=True) + s(text))
        cases = [
            ('an error message', framed(9, u32(901) + b'\x04\x02' + s('エラー') + s('保存できません')),
             lambda dlg: dlg.find_element(By.CSS_SELECTOR, 'button[value=ok]').click(), answer(901, 1)),
            ('an OK box', framed(9, u32(902) + b'\x01\x00' + s('確認') + s('一行目') + s('')),
             lambda dlg: dlg.find_element(By.CSS_SELECTOR, 'button[value=ok]').click(), answer(902, 1)),
            ('a YES/NO box left with Esc', framed(9, u32(903) + b'\x01\x04' + s('確認') + s('消しますか') + s('')),
             lambda dlg: ActionChains(self.driver).send_keys(Keys.ESCAPE).perform(), answer(903, 2)),
            ('a file name', framed(9, u32(904) + b'\x03' + s('保存') + s('ファイル名') + s('show')),
             lambda dlg: dlg.find_element(By.CSS_SELECTOR, 'input').send_keys('2', Keys.ENTER), answer(904, 1, 0, 'show2')),
            ('a line input\'s reference key', framed(9, u32(905) + b'\x02' + s('') + bytes([10, 3, 4]) + s('12') + u32(1)),
             lambda dlg: dlg.find_element(By.CSS_SELECTOR, 'button[value=reference]').click(), answer(905, 3, 0, '12')),
            ('a menu item under a heading', framed(9, u32(906) + b'\x05' + (4).to_bytes(2, 'little') + item(10, 1, 0, '開く')
                                                   + item(11, 0, 0, '閉じる') + item(0, 1, 0, '色') + item(21, 1, 1, '赤')),
             self.choose_red, answer(906, 1, 21)),
        ]
        try:
            for what, message, act, expected in cases:
                with self.subTest(what):
                    self.driver.execute_script('window.caught = []; window.qzt.receive(new Uint8Array(arguments[0]).buffer)', list(message))
                    act(self.open_dialog())
                    self.assertEqual([bytes(m) for m in self.driver.execute_script('return window.caught')], [expected])
                    self.driver.execute_script('window.qzt.receive(new Uint8Array(arguments[0]).buffer)',
                                               list(framed(10, message[5:9])))
                    self.wait_no_dialog()
        finally:
            self.driver.execute_script('WebSocket.prototype.send = WebSocket.prototype.realSend')

    def test_6_f1_opens_the_scene_editor(self):
        self.press(Keys.F1)
        self.wait_text(SCENE_EDITOR_TITLE)

    def test_7_typed_levels_reach_the_art_net_wire(self):
        self.press(Keys.F1)  # the scene number, asked in a page dialog
        dialog = self.open_dialog()
        field = dialog.find_element(By.CSS_SELECTOR, 'input')
        field.clear()
        field.send_keys('7', Keys.ENTER)
        self.wait_no_dialog()
        self.press('f', 'h')  # channel 1 full, channel 2 half
        self.press('1')       # a digit opens the level's input with it
        dialog = self.open_dialog()
        self.assertEqual(dialog.find_element(By.CSS_SELECTOR, 'input').get_attribute('value'), '1')
        dialog.find_element(By.CSS_SELECTOR, 'input').send_keys('00', Keys.ENTER)
        self.wait_no_dialog()
        self.wire.wait_levels('255, 127, 255 on channels 1-3', lambda l: list(l[:3]) == [255, 127, 255])

    def click_cell(self, column, row):
        """A real click on the cell, scrolled into view where the screen scrolls."""
        x, y = self.driver.execute_script("""
            const [cx, cy] = window.qzt.cellCentre(arguments[0], arguments[1]);
            const area = document.getElementById('screen-area');
            area.scrollTop = cy - area.clientHeight / 2;
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left + cx, r.top + cy];""", column, row)
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        actions.pointer_action.click()
        actions.perform()

    def test_9_questions_are_answered_in_page_dialogs(self):
        # A click on the key bar's F12 button (columns 81-86) closes the editor.
        key_bar_row = self.driver.execute_script('return window.qzt.grid().keyBarRow')
        self.assertGreater(key_bar_row, 0)
        self.click_cell(83, key_bar_row)
        self.wait_text(SCENE_EDITOR_TITLE, present=False)
        self.wait_text('終了')
        self.press(Keys.F12)  # end the program? NO is preselected
        dialog = self.open_dialog()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute('value'), 'no')
        dialog.find_element(By.CSS_SELECTOR, 'button[value=no]').click()
        self.wait_no_dialog()
        self.assertIsNone(self.program.process.poll(), 'NO ended the program')

        self.press(Keys.F12)
        dialog = self.open_dialog()
        dialog.find_element(By.CSS_SELECTOR, 'button[value=yes]').click()
        self.assertEqual(self.program.process.wait(h.DEADLINE), 0)
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: d.find_element(By.ID, 'connection').get_attribute('data-state') != 'connected')


if __name__ == '__main__':
    h.main()
