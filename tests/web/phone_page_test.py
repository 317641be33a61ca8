"""The web page on a phone's screen (390 x 844) in headless Chromium against the real program
with the demo show, which starts its cue program by itself: the screen and the touch keys fit
the window, a watch-only page sends nothing, and the show is watched, stopped, started again
and stopped with the touch keys and the typing field alone, its levels read on the wire."""


from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import page_harness as h

RUN_SCREEN_TITLE = '内部クロック実行'
TIME_TABLE_TITLE = '年間タイマーによる実行'
MAIN_MENU_KEYS = 'ﾄﾘｶﾞｰ'

# Counts what the page hands its WebSocket from now on.
COUNT_SENDS = """
  if (!WebSocket.prototype.countedSend) {
    WebSocket.prototype.countedSend = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) { window.sentMessages.push(Array.from(new Uint8Array(data))); return this.countedSend(data); };
  }
  window.sentMessages = [];
"""


class PhonePage(h.PageTest):
    window = (390, 844)
    phone = True
    demo = True

    def viewport(self):
        return self.driver.execute_script('return [window.innerWidth, window.innerHeight]')

    def test_1_the_screen_and_the_touch_keys_fit_a_phone(self):
        self.driver.get(self.program.url())
        self.log_in()
        self.wait_connected()
        self.wait_text(RUN_SCREEN_TITLE)  # the demo's auto start has run: keys cannot cancel it
        width, height = self.viewport()
        canvas = self.driver.find_element(By.ID, 'screen').rect
        self.assertLessEqual(canvas['x'] + canvas['width'], width)
        self.assertGreater(canvas['width'], width * 0.8)
        for key in ['F1', 'F12', 'Esc', 'Enter', 'Up']:
            button = self.driver.find_element(By.CSS_SELECTOR, '#touch-bar button[data-key="%s"]' % key).rect
            self.assertLessEqual(button['y'] + button['height'], height, key + ' is below the window')
            self.assertLessEqual(button['x'] + button['width'], width, key + ' is beside the window')

    def test_2_a_watch_only_page_sends_nothing(self):
        self.driver.find_element(By.ID, 'watch-only').click()
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: 'watch-only' in d.find_element(By.TAG_NAME, 'body').get_attribute('class'))
        self.wait_connected()
        self.driver.execute_script(COUNT_SENDS)
        ActionChains(self.driver).send_keys(Keys.F1, 'h', Keys.ENTER).perform()
        self.driver.execute_script("document.querySelector('#touch-bar [data-key=F1]').click()")
        screen = self.driver.find_element(By.ID, 'screen')
        ActionChains(self.driver).move_to_element(screen).click().perform()
        self.assertTrue(self.driver.find_element(By.ID, 'take-keyboard').get_attribute('disabled'))
        self.assertEqual(self.driver.execute_script('return window.sentMessages'), [])
        self.assertIn('モード:繰返し', self.screen_text(), 'F1 (once) reached the run screen')

        # Back to operating: the page asks for the keyboard and a touch key acts.
        self.driver.find_element(By.ID, 'watch-only').click()
        self.wait_connected()
        take = self.driver.find_element(By.ID, 'take-keyboard')
        if take.is_enabled():
            take.click()
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: d.find_element(By.ID, 'holder').text == 'You hold the keyboard')
        self.assertIn('モード:繰返し', self.screen_text(), 'the watch-only keys acted')
        # The keyboard's keys act again, also with the focus left on the watch-only box.
        self.driver.find_element(By.ID, 'watch-only').click()
        self.driver.find_element(By.ID, 'watch-only').click()
        self.wait_connected()
        WebDriverWait(self.driver, h.DEADLINE).until(
            lambda d: d.find_element(By.ID, 'holder').text == 'You hold the keyboard')
        ActionChains(self.driver).send_keys(Keys.F1).perform()
        self.wait_text('モード:一回')
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        self.wait_text('モード:繰返し')

    def test_3_the_shift_latch_goes_with_the_next_key_only(self):
        self.driver.execute_script(COUNT_SENDS)
        self.touch('Shift')
        self.assertEqual(self.driver.find_element(By.ID, 'latch-shift').get_attribute('aria-pressed'), 'true')
        self.touch('Up')
        self.touch('Up')
        self.assertEqual(self.driver.find_element(By.ID, 'latch-shift').get_attribute('aria-pressed'), 'false')
        key_up = [4, 0, 0, 0, 65, 38, 0]  # length 4: type, u16 key; then the modifiers
        self.assertEqual(self.driver.execute_script('return window.sentMessages'), [key_up + [1], key_up + [0]])

    def stop_the_show(self, *screens):
        """F12 on each run screen in turn, answering its question YES."""
        for title in screens:
            self.wait_text(title)
            self.touch('F12')
            dialog = self.open_dialog()
            self.assertIn('停止していいですか', dialog.text)
            dialog.find_element(By.CSS_SELECTOR, 'button[value=yes]').click()
            self.wait_no_dialog()
            self.wait_text(title, present=False)
        self.wait_text(MAIN_MENU_KEYS)

    def test_4_a_show_is_watched_stopped_started_and_stopped_again(self):
        self.wire.wait_levels('the demo show moving', lambda levels: any(levels))
        # The cue program, then the time-table run screen the auto start opened.
        self.stop_the_show(RUN_SCREEN_TITLE, TIME_TABLE_TITLE)

        self.touch('F5')  # page 1: a cue program on the internal clock
        self.wait_text(RUN_SCREEN_TITLE)
        # The program number, typed with the phone's keyboard into the typing field.
        self.driver.find_element(By.ID, 'typing').send_keys('1')
        dialog = self.open_dialog()
        field = dialog.find_element(By.CSS_SELECTOR, 'input')
        self.assertEqual(field.get_attribute('value'), '1')
        self.assertEqual(field.get_attribute('inputmode'), 'numeric')
        dialog.find_element(By.CSS_SELECTOR, 'button[value=ok]').click()
        self.wait_no_dialog()
        self.touch('F5')  # start
        self.wait_text('Run ')
        self.wire.wait_levels('the demo show moving again', lambda levels: any(levels))
        self.stop_the_show(RUN_SCREEN_TITLE)

if __name__ == '__main__':
    h.main()
