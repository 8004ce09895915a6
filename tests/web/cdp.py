"""A small client of Chromium's DevTools protocol: one headless browser, one page, commands
and the events they cause. Only what the browser test needs."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket


class CdpError(RuntimeError):
    pass


class Browser:
    """Headless Chromium, rendering with SwiftShader (no GPU here), on a fresh profile that
    lasts as long as this object (so a reopened tab finds what the last one saved)."""

    def __init__(self, width=960, height=540):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise CdpError("no Chromium (scripts/install-deps.sh --web)")
        self.profile = tempfile.mkdtemp(prefix="qb-chromium-")
        args = [exe, "--headless=new", "--use-gl=angle", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--mute-audio", "--hide-scrollbars",
                "--autoplay-policy=document-user-activation-required",
                f"--window-size={width},{height}", f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise CdpError("Chromium did not start")
            time.sleep(0.05)
        time.sleep(0.1)
        with open(port_file) as f:
            port, path = f.read().split()[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                reply = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise CdpError(f"{method}: no answer in {timeout} s")
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise CdpError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def pump(self, seconds):
        """Collects the events of the next `seconds`."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.ws.settimeout(max(0.01, deadline - time.time()))
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                return
            if "method" in msg:
                self.events.append(msg)

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session)

    def close(self):
        try:
            if getattr(self, "ws", None):
                try:
                    self.send("Browser.close", timeout=5)
                except Exception:
                    pass
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        # The host's messages, from the start of every page.
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.qbMessages = []; window.addEventListener('hostmessage', function (e) {"
            " window.qbMessages.push(e.detail.name); });")})

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def events(self, method):
        return [e for e in self.browser.events
                if e.get("sessionId") == self.session and e.get("method") == method]

    def clear_events(self):
        self.browser.events = [e for e in self.browser.events
                               if e.get("sessionId") != self.session]

    def eval(self, expression, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True}, timeout)
        if "exceptionDetails" in r:
            raise CdpError(f"{expression}: {r['exceptionDetails'].get('text')} "
                           f"{r['exceptionDetails'].get('exception', {}).get('description', '')}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, seconds, what=None):
        """Polls `expression` until it is truthy; its value, or an error naming `what`."""
        deadline = time.time() + seconds
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.time() > deadline:
                raise CdpError(f"{what or expression}: not within {seconds} s")
            self.browser.pump(0.05)

    def size(self, width, height, touch=True):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    # --- input as a person gives it ---
    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(id, x, y)] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                            for i, x, y in points]})

    def mouse(self, kind, x, y):
        params = {"type": kind, "x": x, "y": y, "button": "left",
                  "buttons": 1 if kind == "mousePressed" else 0}
        if kind != "mouseMoved":
            params["clickCount"] = 1
        self.send("Input.dispatchMouseEvent", params)

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": keycode})

    def motion_sensor(self):
        """An emulated motion sensor (accelerometer, linear acceleration and gyroscope, all
        three of which the browser's devicemotion needs), lying flat."""
        self.browser.send("Browser.grantPermissions", {"permissions": ["sensors"]})
        for kind in ("accelerometer", "linear-acceleration", "gyroscope"):
            self.send("Emulation.setSensorOverrideEnabled", {"enabled": True, "type": kind})
            self.send("Emulation.setSensorOverrideReadings",
                      {"type": kind, "reading": {"xyz": {"x": 0, "y": 0, "z": 0}}})
        self.accelerometer(0, 0, 9.80665)

    def accelerometer(self, x, y, z):
        """The sensor's reading in the device's axes, in m/s² (flat, face up: 0, 0, 9.8)."""
        self.send("Emulation.setSensorOverrideReadings",
                  {"type": "accelerometer", "reading": {"xyz": {"x": x, "y": y, "z": z}}})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
