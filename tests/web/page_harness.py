"""The real program with its web server on, headless Chromium driven by Selenium, and the
Art-Net wire, for the web page's tests. Runs only inside a network namespace of its own
(tests/in_own_network.sh): the program sends Art-Net and listens on loopback ports there.

Every process started here is ended by its pid when the test ends."""

import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PASSWORD = 'stage-door 7'
DEADLINE = 20  # seconds for anything a real peer does; the checks wait for a condition
ARTNET_PORT = 6454
PROGRAM_ADDRESS = '127.0.0.1'   # the program's Art-Net socket
WIRE_ADDRESS = '127.0.0.2'      # where it sends its ArtDmx, read by the test
# QZT.INI [Color] ScreenBg as the program stores colours (0x00BBGGRR): orange, rgb(255,128,0).
SCREEN_BG_VALUE = 0x0080FF
SCREEN_BG_RGB = (255, 128, 0)


def tool(name):
    return os.path.join(os.environ.get('QZT_TEST_TOOLS', 'build/bin'), name)


def on_real_network():
    """True when this process may be on a real network: it shares the network namespace of
    process 1, or its namespace routes through a gateway (a fresh one has no such route)."""
    try:
        if os.readlink('/proc/self/ns/net') == os.readlink('/proc/1/ns/net'):
            return True
    except OSError:
        pass  # another namespace's process 1 may not be readable from here
    with open('/proc/net/route') as routes:
        for line in list(routes)[1:]:
            fields = line.split()
            if fields[1] == '00000000' or int(fields[3], 16) & 0x2:
                return True
    return False


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_for(what, condition, timeout=DEADLINE):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError('timed out waiting for ' + what)


class ArtnetWire:
    """The ArtDmx frames the program sends to WIRE_ADDRESS."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((WIRE_ADDRESS, ARTNET_PORT))

    def close(self):
        self.sock.close()

    def levels(self, timeout=1.0):
        """The levels of the next ArtDmx, or None."""
        self.sock.settimeout(timeout)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                data = self.sock.recv(2048)
            except socket.timeout:
                return None
            if data[:8] == b'Art-Net\0' and struct.unpack('<H', data[8:10])[0] == 0x5000:
                length = struct.unpack('>H', data[16:18])[0]
                return data[18:18 + length]
        return None

    def wait_levels(self, what, predicate, timeout=DEADLINE):
        end = time.monotonic() + timeout
        last = None
        while time.monotonic() < end:
            levels = self.levels()
            if levels is not None:
                last = levels
                if predicate(levels):
                    return levels
        raise AssertionError('the wire never showed ' + what + '; last levels: ' +
                             (last[:16].hex(' ') if last else 'none'))


class Program:
    """qzt --headless on a folder of its own, with [Web] on a free loopback port."""

    def __init__(self, demo=False):
        self.folder = tempfile.mkdtemp(prefix='qzt-web-')
        self.port = free_port()
        if demo:
            subprocess.run([tool('qzt-data'), 'demo', self.folder], check=True, stdout=subprocess.DEVNULL)
        self.write_settings()
        subprocess.run([tool('qzt-data'), 'web-password', self.folder], input=(PASSWORD + '\n') * 2,
                       text=True, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.log_path = os.path.join(self.folder, 'program.log')
        self.log = open(self.log_path, 'w')
        self.process = subprocess.Popen(
            [tool('qzt'), '--headless', '--folder', self.folder, '--init-if-missing', '--dry-run-clock'],
            stdout=self.log, stderr=subprocess.STDOUT)
        wait_for('the web server on port %d' % self.port, self.serving)

    def write_settings(self):
        no_tty = os.path.join(self.folder, 'no-tty')
        lines = ['[General]', 'ArtnetDestination=' + WIRE_ADDRESS, 'ArtnetBindAddress=' + PROGRAM_ADDRESS,
                 '[Web]', 'Enable=1', 'Bind=127.0.0.1', 'Port=%d' % self.port,
                 '[Contact]', 'Card=none',
                 '[Color]', 'ScreenBg=%d' % SCREEN_BG_VALUE,
                 '[ComPort]'] + ['Device%d=%s' % (n, no_tty) for n in range(1, 9)]
        with open(os.path.join(self.folder, 'QZT.INI'), 'w') as ini:
            ini.write('\n'.join(lines) + '\n')

    def serving(self):
        if self.process.poll() is not None:
            raise AssertionError('the program ended with %d:\n%s' % (self.process.returncode, self.output()))
        try:
            with socket.create_connection(('127.0.0.1', self.port), timeout=1):
                return True
        except OSError:
            return False

    def url(self, path='/'):
        return 'http://127.0.0.1:%d%s' % (self.port, path)

    def output(self):
        self.log.flush()
        with open(self.log_path, encoding='utf-8', errors='replace') as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_browser(width, height, phone=False):
    """A desktop window of that size, or a phone's screen (touch, three device pixels to
    the CSS pixel): desktop windows are never narrower than 500 pixels."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'):
        options.add_argument(arg)
    if phone:
        options.add_experimental_option('mobileEmulation', {
            'deviceMetrics': {'width': width, 'height': height, 'pixelRatio': 3.0, 'touch': True}})
    else:
        options.add_argument('--window-size=%d,%d' % (width, height))
        options.add_argument('--force-device-scale-factor=1')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def stop_browser(driver):
    """Ends chromedriver, and the browser with it, by the pid it was started with."""
    pid = driver.service.process.pid if driver.service.process else None
    try:
        driver.quit()
    finally:
        if pid:
            try:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass


def png_pixels(png):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlace."""
    assert png[:8] == b'\x89PNG\r\n\x1a\n'
    at, idat = 8, b''
    while at < len(png):
        length, kind = struct.unpack('>I4s', png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, 'unexpected PNG format'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, data = line[0], bytearray(line[1:])
        for i in range(stride):
            a = data[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                data[i] = (data[i] + a) & 0xFF
            elif kind == 2:
                data[i] = (data[i] + b) & 0xFF
            elif kind == 3:
                data[i] = (data[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                data[i] = (data[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(data[x * step:x * step + 3]) for x in range(width)])
        previous = data
    return width, height, rows


class PageTest(unittest.TestCase):
    """One program and one browser for all the checks of a test file, in the order of their
    names (test_1_..., test_2_...): each check goes on from the screen the previous one left."""

    window = (1280, 900)
    phone = False
    demo = False

    @classmethod
    def setUpClass(cls):
        if on_real_network():
            raise unittest.SkipTest('starts the program: run inside `unshare -n`')
        cls.wire = ArtnetWire()
        cls.program = Program(demo=cls.demo)
        try:
            cls.driver = start_browser(*cls.window, phone=cls.phone)
        except Exception:
            cls.program.stop()
            cls.wire.close()
            raise

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)
        cls.program.stop()
        cls.wire.close()

    def run(self, result=None):
        # Once a step failed, the following steps would only report its consequences.
        if result is not None and (result.failures or result.errors):
            result.startTest(self)
            result.addSkip(self, 'an earlier step failed')
            result.stopTest(self)
            return result
        return super().run(result)

    # --- the page ---
    def screen_text(self):
        return self.driver.find_element(By.ID, 'screen-text').get_attribute('textContent')

    def wait_text(self, text, present=True):
        try:
            WebDriverWait(self.driver, DEADLINE).until(lambda d: (text in self.screen_text()) == present)
        except TimeoutException:
            self.fail('%r %s on the screen:\n%s\n--- program:\n%s' % (
                text, 'never appeared' if present else 'stayed', self.screen_text(), self.program.output()[-3000:]))

    def open_dialog(self):
        try:
            return WebDriverWait(self.driver, DEADLINE).until(
                lambda d: (d.find_elements(By.CSS_SELECTOR, 'dialog[open]') or [None])[0])
        except TimeoutException:
            self.fail('no dialog opened:\n' + self.screen_text())

    def wait_no_dialog(self):
        WebDriverWait(self.driver, DEADLINE).until(lambda d: not d.find_elements(By.CSS_SELECTOR, 'dialog[open]'))

    def log_in(self, password=None):
        d = self.driver
        password = PASSWORD if password is None else password
        field = WebDriverWait(d, DEADLINE).until(lambda d: d.find_element(By.ID, 'password'))
        WebDriverWait(d, DEADLINE).until(lambda d: field.is_displayed())
        field.clear()
        field.send_keys(password)
        d.find_element(By.CSS_SELECTOR, '#login-form button[type=submit]').click()

    def wait_connected(self):
        WebDriverWait(self.driver, DEADLINE).until(
            lambda d: d.find_element(By.ID, 'connection').get_attribute('data-state') == 'connected')

    def touch(self, key):
        self.driver.find_element(By.CSS_SELECTOR, '#touch-bar button[data-key="%s"]' % key).click()



def main():
    unittest.main(verbosity=2)
