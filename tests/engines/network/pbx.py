"""A small PBX server on aiohttp: it checks credentials, answers from a table, and keeps what it has received."""

import asyncio
import base64
import hashlib
import json
import socket
import time
import urllib.request
from collections import namedtuple

from aiohttp import WSMsgType, web

USER, PASSWORD = "ann", "SECRET:login"
BEARER, TOKEN = "SECRET-bearer", "SECRET-token"
BASIC = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
BASE = "/SIPManagement/rest/v1/"
REALM, NONCE = "pbx, test", "n0nce"

Request = namedtuple("Request", "method path headers body")


def success(result=None, **options):
    return web.json_response({"resultCode": "SUCCESS", "result": result}, **options)


async def never(request):
    await asyncio.sleep(3600)


def raw(reply):
    """Answers with these very bytes, and hangs up."""

    async def handler(request):
        request.transport.write(reply)
        request.transport.close()
        return web.Response()

    return handler


def is_right_digest(request):
    scheme, _, rest = request.headers.get("Authorization", "").partition(" ")
    if scheme != "Digest":
        return False
    given = urllib.request.parse_keqv_list(urllib.request.parse_http_list(rest))

    def md5(*pieces):
        return hashlib.md5(":".join(pieces).encode()).hexdigest()

    right = md5(md5(USER, REALM, PASSWORD), NONCE, given["nc"], given["cnonce"], "auth",
                md5(request.method, request.raw_path))
    return (given["username"], given["opaque"], given["response"]) == (USER, "op", right)


class Pbx:
    def __init__(self, tls=None, digest=False, host="127.0.0.1"):
        """A `digest` of "stale" calls every answer to its challenge stale."""
        self.tls, self.digest, self.host = tls, digest, host
        self.port = 0
        self.requests = []
        self.channels = []
        self.frames = []
        self.answers_pings = True
        # By path: a handler, or the `result` of a success.
        self.routes = {
            "user/authToken": {"token": TOKEN, "expiresOn": int(time.time() + 3600) * 1000},
            f"user/{USER}/ab": [],
            "events": self.channel,
        }

    @property
    def url(self):
        return f"{'https' if self.tls else 'http'}://{self.host}:{self.port}{BASE.rstrip('/')}"

    @property
    def channel_url(self):
        return self.url.replace("http", "ws", 1) + "/events"

    async def start(self):
        """After a stop, on the same port."""
        listener = socket.create_server(("127.0.0.1", self.port))
        self.port = listener.getsockname()[1]
        self.runner = web.ServerRunner(web.Server(self.handle))
        await self.runner.setup()
        self.site = web.SockSite(self.runner, listener, ssl_context=self.tls, shutdown_timeout=0.01)
        await self.site.start()

    async def stop(self):
        """As a crash would: without a word to the clients."""
        if self.runner.server:
            for connection in self.runner.server.connections:
                if connection.transport:
                    connection.transport.abort()
            await self.runner.cleanup()
        self.channels.clear()
        self.frames.clear()

    def admits(self, request):
        if "X-Ostrel-AuthToken" in request.headers:
            return request.headers["X-Ostrel-AuthToken"] == TOKEN
        if self.digest:
            return is_right_digest(request)
        return request.headers.get("Authorization") in (BASIC, f"Bearer {BEARER}")

    async def handle(self, request):
        path = request.path.removeprefix(BASE)
        self.requests.append(Request(request.method, path, request.headers, await request.content.read()))
        if not self.admits(request):
            challenge = f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth", opaque="op"' if self.digest else "Basic"
            if self.digest == "stale":
                challenge = f'Digest realm="{REALM}", nonce="{len(self.requests)}", qop="auth", opaque="op", stale=true'
            return web.json_response({"resultCode": "DENIED"}, status=401, headers={"WWW-Authenticate": challenge})
        if path not in self.routes:
            return web.Response(status=404)
        route = self.routes[path]
        return await route(request) if callable(route) else success(route)

    async def channel(self, request):
        channel = web.WebSocketResponse(autoping=False)
        await channel.prepare(request)
        self.channels.append(channel)
        async for frame in channel:
            self.frames.append(frame)
            if frame.type == WSMsgType.PING and self.answers_pings:
                await channel.pong(frame.data)
        return channel

    def filters(self):
        """For each channel request so far, the names of its filters."""
        requests = [json.loads(frame.data) for frame in self.frames if frame.type == WSMsgType.TEXT]
        return [[entry["name"] for entry in request["filters"]] for request in requests]

    def authorizations(self):
        return [request.headers.get("Authorization") for request in self.requests]
