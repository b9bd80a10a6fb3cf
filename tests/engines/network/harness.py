"""Drives `pal-console --network` against servers on loopback. Every wait is bounded, and all that starts is stopped."""

import asyncio
import json
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from pbx import PASSWORD, USER, Pbx

PATIENCE = 20  # Seconds for what must happen, on a busy machine.
SLOW_PATIENCE = 120  # For millions of JSON values, which the console of the tests reads slowly.


class Console:
    def __init__(self, process, log, shows_credentials=False):
        self.process, self.log, self.shows_credentials = process, log, shows_credentials
        self.printed = []
        self.unclaimed = []
        self.calls = 0
        self.patience = PATIENCE

    def send(self, **line):
        self.process.stdin.write(json.dumps(line).encode() + b"\n")

    async def expect(self, *keys, **values):
        """Takes the first printed line that has these keys and these values."""
        async with asyncio.timeout(self.patience):
            while True:
                for line in self.unclaimed:
                    if all(key in line for key in keys) and values.items() <= line.items():
                        self.unclaimed.remove(line)
                        return line
                printed = await self.process.stdout.readline()
                assert printed, f"the console has ended:\n{self.log.read_text()}"
                self.printed.append(printed.decode())
                self.unclaimed.append(json.loads(printed))

    def start(self, operation, **parameters):
        self.calls += 1
        self.send(call=operation, id=f"t{self.calls}", parameters=parameters)
        return f"t{self.calls}"

    async def call(self, operation, **parameters):
        """The result line of an operation, which must also come to its end."""
        id = self.start(operation, **parameters)
        result = await self.expect("result", id=id)
        await self.expect("ended", id=id)
        return result

    async def result(self, operation, **parameters):
        return (await self.call(operation, **parameters))["result"]

    async def section(self, name):
        self.send(show=name)
        return (await self.expect(section=name))["element"]

    async def stop(self):
        self.process.stdin.close()
        try:
            rest, _ = await asyncio.wait_for(self.process.communicate(), PATIENCE)
            self.printed.append(rest.decode())
        finally:
            if self.process.returncode is None:
                self.process.kill()
        log = self.log.read_text()
        assert self.process.returncode == 0, log
        assert "SECRET" not in log, log
        leaked = [line for line in "".join(self.printed).splitlines() if "SECRET" in line]
        assert self.shows_credentials or not leaked, leaked[0]


class NetworkTest(unittest.IsolatedAsyncioTestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))

    async def asyncSetUp(self):
        asyncio.get_running_loop().set_debug(False)

    async def start_console(self, *options):
        handle, log = tempfile.mkstemp(dir=self.folder, suffix=".log")
        process = await asyncio.create_subprocess_exec(
            os.environ["PAL_CONSOLE"], "--network", "--log", "debug", *map(str, options),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=handle, limit=1 << 24)
        os.close(handle)
        console = Console(process, Path(log), "--show-credentials" in options)
        self.addAsyncCleanup(console.stop)
        return console

    async def attached(self, url, *options, identification=None, **server):
        """A console whose association is as an attach leaves it."""
        console = await self.start_console(*options)
        console.send(association={
            "identification": {"provname": USER, "password": PASSWORD, **(identification or {})},
            "server": {"restServer": "pbx.test", "restServerUrl": url, **server},
            "serverInfo": {"buildVersion": "7.8.0.1"},
            "user": {"id": "42", "sipUri": "201@pbx.test"},
            "acdQueues": {"q7": {"id": "7"}},
        })
        return console

    async def start_pbx(self, **settings):
        pbx = Pbx(**settings)
        await pbx.start()
        self.addAsyncCleanup(pbx.stop)
        return pbx

    def refusing_port(self):
        """Bound but not listening, so that nobody else can take it."""
        holder = self.enterContext(socket.socket())
        holder.bind(("127.0.0.1", 0))
        return holder.getsockname()[1]

    def certificate(self, name):
        """A server's TLS settings, and the file by which a client can trust them."""
        key, pem = self.folder / f"{name}.key", self.folder / f"{name}.pem"
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
             "-subj", f"/CN={name}", "-addext", f"subjectAltName=DNS:{name}", "-keyout", key, "-out", pem],
            check=True, capture_output=True, timeout=PATIENCE)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(pem, key)
        return context, pem

    async def start_dnsmasq(self, *records):
        """Returns its port. Another program may take a free port first, hence the tries."""
        for _ in range(5):
            with socket.create_server(("127.0.0.1", 0)) as probe:
                port = probe.getsockname()[1]
            process = await asyncio.create_subprocess_exec(
                shutil.which("dnsmasq") or "/usr/sbin/dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv",
                "--no-hosts", "--local=/#/", "--bind-interfaces", "--listen-address=127.0.0.1", f"--port={port}",
                *records, stderr=subprocess.PIPE)
            self.addAsyncCleanup(end_process, process)
            if b"started" in await asyncio.wait_for(process.stderr.readline(), PATIENCE):
                return port
        self.fail("dnsmasq does not start")

    async def eventually(self, condition):
        async with asyncio.timeout(PATIENCE):
            while not condition():
                await asyncio.sleep(0.01)


async def end_process(process):
    if process.returncode is None:
        process.kill()
    await process.wait()


def auth_cookie(token, lifetime=3600):
    expiry = int((time.time() + lifetime) * 1000)
    return {"restCookies": {"X-Ostrel-AuthToken": {"token": token, "expiresOnMillis": expiry}, "lane": {"token": "3"}}}
