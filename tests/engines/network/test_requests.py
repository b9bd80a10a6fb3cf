"""Requests: credentials, bodies, files and pieces."""

import base64
import json
import os
import time

from aiohttp import web
from harness import NetworkTest, auth_cookie
from pbx import BASIC, BEARER, TOKEN, raw, success

DOCUMENT = bytes(range(256)) * 1000 + b"!"


class Credentials(NetworkTest):
    async def test_answers_a_digest_challenge_and_never_sends_the_password(self):
        pbx = await self.start_pbx(digest=True)
        pbx.routes["ums/fax/555"] = {}
        console = await self.attached(pbx.url, restAuthMethod="Digest")
        self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual(await console.result("sendFax", destinationUri="555", format="pdf", data="JVBERg=="), 0)
        self.assertEqual([request.body for request in pbx.requests], [b"", b"", b"%PDF", b"%PDF"])
        self.assertNotIn(BASIC.split()[1], str(pbx.authorizations()))

    async def test_a_challenge_is_answered_once_even_when_it_says_that_the_answer_was_stale(self):
        for identification, requests in [({}, 2), (auth_cookie("SECRET-revoked"), 3)]:
            with self.subTest(retained=bool(identification)):
                pbx = await self.start_pbx(digest="stale")
                console = await self.attached(pbx.url, restAuthMethod="Digest", identification=identification)
                self.assertEqual(await console.result("getAddressBookEntries"), "401 Unauthorized")
                self.assertEqual([text and text.split()[0] for text in pbx.authorizations()],
                                 [None] * (requests - 1) + ["Digest"])

    async def test_renews_an_expired_cookie_and_then_retains_the_credentials(self):
        pbx = await self.start_pbx()

        async def book(request):
            return success([], headers={"Set-Cookie": "JSESSIONID=SECRET-session; Path=/"})

        pbx.routes["user/ann/ab"] = book
        console = await self.attached(pbx.url, "--show-credentials",
                                      identification=auth_cookie("SECRET-old", lifetime=-1))
        for _ in range(2):
            self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual([request.path for request in pbx.requests], ["user/authToken", "user/ann/ab", "user/ann/ab"])
        self.assertEqual(pbx.authorizations(), [BASIC, None, None])
        self.assertEqual(pbx.requests[2].headers["Cookie"],
                         f"X-Ostrel-AuthToken={TOKEN}; lane=3; JSESSIONID=SECRET-session")

    async def test_retained_credentials_serve_once_after_a_401(self):
        for scheme, identification, result in [
            ("Basic", {}, 0),
            ("Digest", {}, 0),
            ("Bearer", {"restBearerToken": BEARER}, 0),
            ("Basic", {"password": "SECRET-wrong"}, "401 Unauthorized"),
        ]:
            with self.subTest(scheme=scheme, result=result):
                pbx = await self.start_pbx(digest=scheme == "Digest")
                console = await self.attached(pbx.url, identification=auth_cookie("SECRET-revoked") | identification,
                                              restAuthMethod="Digest" if pbx.digest else "Basic")
                self.assertEqual(await console.result("getAddressBookEntries"), result)
                self.assertEqual([text.split()[0] for text in pbx.authorizations() if text], [scheme])
                self.assertIsNone(pbx.authorizations()[0])
                self.assertEqual(pbx.requests[-1].headers["Cookie"], "lane=3")

    async def test_the_output_hides_credentials_unless_asked_to_show_them(self):
        retained = "Authorization: Retain " + BASIC.split()[1]
        for options, shown in [
            ([], ["Authorization: [hidden]", "X-Ostrel-AuthToken: [hidden]", "Cookie: [hidden]"]),
            (["--show-credentials"],
             [retained, f"X-Ostrel-AuthToken: {TOKEN}", f"Cookie: X-Ostrel-AuthToken={TOKEN}; lane=3"]),
        ]:
            with self.subTest(options=options):
                pbx = await self.start_pbx()
                console = await self.attached(pbx.url, *options, identification=auth_cookie(TOKEN))
                self.assertEqual(await console.result("getAddressBookEntries"), 0)
                request = await console.expect("headers", primitive="submit")
                self.assertEqual(request["headers"][2:], shown)

    async def test_every_credential_is_hidden_by_its_name(self):
        meeting = {"id": 77, "name": "Planning", "adminPassphrase": "SECRET-a", "userPassphrase": "SECRET-u",
                   "adminPin": "SECRET-1", "userPin": "SECRET-2"}
        pbx = await self.start_pbx()

        async def created(request):
            return web.Response(status=201, headers={"Location": f"{pbx.url}/meeting/77"})

        pbx.routes |= {"meeting/createMeeting": created, "meeting/77": meeting, "user/meeting": [meeting]}
        provisioning = {"provisioning": {"XMPP_PWD": "SECRET-xmpp", "XMPP_USER": "ann"}}
        console = await self.attached(pbx.url)
        console.send(association=provisioning)
        scheduled = await console.call("scheduleMeeting", name="Planning", adminPassphrase="SECRET-a",
                                       userPassphrase="SECRET-u")
        request = await console.expect("body", path="meeting/createMeeting")
        found = await console.call("queryMeetings")
        await console.call("queryConferenceParticipants", meetingToken="SECRET-t", passphrase="SECRET-p")
        query = await console.expect("headers", path="collaboration/auth?token=[hidden]&passphrase=[hidden]")
        hidden = {"adminPassphrase": "[hidden]", "userPassphrase": "[hidden]"}
        pins = {"adminPin": "[hidden]", "userPin": "[hidden]"}
        self.assertLessEqual(hidden.items(), request["body"].items())
        self.assertLessEqual((hidden | pins).items(), scheduled["answer"]["meeting"].items())
        self.assertLessEqual((hidden | pins).items(), found["answer"]["meeting"].items())
        self.assertEqual(query["headers"][1:], ["X-CollabAuth: [hidden]", "X-CollabSession: [hidden]"])
        self.assertEqual(await console.section("provisioning"), {"XMPP_PWD": "[hidden]", "XMPP_USER": "ann"})

        brief = await self.start_console("--brief")
        brief.send(association=provisioning)
        brief.send(show="provisioning")


class Cookies(NetworkTest):
    async def test_the_cookies_of_a_reply_cost_time_in_proportion_to_their_number(self):
        pbx = await self.start_pbx()
        spent = {}
        for count in [800, 8000]:
            console = await self.attached(pbx.url)  # Which sends no cookies yet.
            lines = b"".join(b"Set-Cookie: c%d=v%d\r\n" % (number, count) for number in range(count))
            pbx.routes["user/ann/ab"] = raw(b"HTTP/1.1 200 OK\r\n" + lines + b'\r\n{"resultCode":"SUCCESS"}')
            start = time.monotonic()
            self.assertEqual(await console.result("getAddressBookEntries"), 0)
            spent[count] = time.monotonic() - start
            persisted = [line for line in console.unclaimed if line.get("persist") == ["identification", "restCookies"]]
            self.assertEqual(len(persisted), 1)
        # Each cookie once cost a copy of all that were stored before it.
        self.assertLess(spent[8000], 10 * spent[800] + 1, spent)
        # The store keeps the most recently set of a domain, 50 of them.
        cookies = (await console.section("identification"))["restCookies"]
        self.assertEqual((len(cookies), list(cookies)[0], list(cookies)[-1]), (50, "c7950", "c7999"))

    async def test_a_server_that_sets_new_names_with_each_reply_cannot_grow_the_head_of_every_request(self):
        pbx = await self.start_pbx()
        replies = 0

        async def book(request):
            nonlocal replies
            replies += 1
            lines = b"".join(b"Set-Cookie: r%dn%d=v\r\n" % (replies, number) for number in range(200))
            return await raw(b"HTTP/1.1 200 OK\r\n" + lines + b'\r\n{"resultCode":"SUCCESS"}')(request)

        pbx.routes["user/ann/ab"] = book
        console = await self.attached(pbx.url)
        for _ in range(40):
            self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual(len(pbx.requests), 40)
        self.assertEqual(pbx.requests[-1].headers["Cookie"].count("="), 50)

    async def test_a_value_that_no_request_can_carry_is_not_kept(self):
        pbx = await self.start_pbx()
        replies = iter([raw(b"HTTP/1.1 200 OK\r\nSet-Cookie: lane=3\rx\r\nContent-Length: 24\r\n\r\n"
                            b'{"resultCode":"SUCCESS"}')])

        async def book(request):
            reply = next(replies, None)
            return await reply(request) if reply else success([])

        pbx.routes["user/ann/ab"] = book
        console = await self.attached(pbx.url)
        await console.call("getAddressBookEntries")
        for _ in range(2):
            self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual([request.path for request in pbx.requests], ["user/ann/ab"] * 3)
        self.assertNotIn("Cookie", pbx.requests[-1].headers)
        self.assertNotIn("restCookies", await console.section("identification"))

    async def test_a_renewal_without_a_usable_token_keeps_the_token_before(self):
        pbx = await self.start_pbx()
        answers = iter([{"token": "SECRET-bad\r\nX: y"}, {"expiresOn": 1}])

        async def token(request):
            return success(next(answers, {"token": TOKEN}))

        pbx.routes["user/authToken"] = token
        console = await self.attached(pbx.url, "--show-credentials",
                                      identification=auth_cookie("SECRET-old", lifetime=-1))
        for _ in range(2):
            self.assertEqual(await console.result("getAddressBookEntries"), "EmptyResponse")
            cookie = (await console.section("identification"))["restCookies"]["X-Ostrel-AuthToken"]
            self.assertEqual(cookie["token"], "SECRET-old")
        self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual([request.path for request in pbx.requests], ["user/authToken"] * 3 + ["user/ann/ab"])
        self.assertEqual(pbx.requests[-1].headers["X-Ostrel-AuthToken"], TOKEN)


class Bodies(NetworkTest):
    async def asyncSetUp(self):
        await super().asyncSetUp()
        self.pbx = await self.start_pbx()
        self.console = await self.attached(self.pbx.url)

    async def test_reads_an_address_book_in_pieces(self):
        self.pbx.routes["user/ann/ab"] = [{"id": id} for id in range(6)]
        for chunk_size, sizes in [(2, [2, 2, 2]), (4, [4, 2]), (6, [6]), (0, [6]), ("9" * 40, [6])]:
            with self.subTest(chunk_size=chunk_size):
                last = await self.console.call("getAddressBookEntries", chunkSize=chunk_size)
                pieces = [line["information"] for line in self.console.unclaimed
                          if line.get("id") == last["id"] and "progress" in line] + [last["answer"]]
                self.assertEqual([len(piece["entry"]) for piece in pieces], sizes)
                self.assertEqual([entry["id"] for piece in pieces for entry in piece["entry"]], list("012345"))

    async def test_a_record_goes_back_with_its_json_kinds(self):
        record = {"id": 9, "flag": "NEW", "urgent": True, "to": ["Zoë", 2], "note": None}
        self.pbx.routes["ums/9"] = record
        self.assertEqual(await self.console.result("markAsReadUmsMessage", id=9), 0)
        self.assertEqual(self.pbx.requests[-1].method, "PUT")
        self.assertEqual(json.loads(self.pbx.requests[-1].body), record | {"flag": "SEEN"})

    async def test_a_created_resource_is_known_by_its_location(self):
        async def created(request):
            return web.Response(status=201, headers={"Location": f"{self.pbx.url}/meeting/77"})

        self.pbx.routes |= {"meeting/createMeeting": created, "meeting/77": {"id": 77}, "meeting/77/member": []}
        self.assertEqual(await self.console.result("scheduleMeeting"), 0)
        self.assertEqual([request[:2] for request in self.pbx.requests[:2]],
                         [("POST", "meeting/createMeeting"), ("GET", "meeting/77")])

    async def test_uploads_a_fax(self):
        self.pbx.routes["ums/fax/555"] = {}
        (self.folder / "fax.pdf").write_bytes(DOCUMENT)
        os.mkfifo(self.folder / "pipe.pdf")
        for document, result in [
            ({"dataFile": str(self.folder / "fax.pdf")}, 0),
            ({"data": base64.encodebytes(DOCUMENT).decode()}, 0),
            ({"dataFile": str(self.folder / "pipe.pdf")}, "ENOENT: No such file"),
            ({"data": "no Base64!"}, "EINVAL: Invalid Base64 data"),
        ]:
            self.assertEqual(await self.console.result("sendFax", destinationUri=555, format="pdf", **document), result)
        self.assertEqual([(request.headers["Content-Type"], request.body) for request in self.pbx.requests],
                         [("application/pdf", DOCUMENT)] * 2)

    async def test_a_download_appears_whole_or_not_at_all(self):
        self.pbx.routes["ums/1"] = {"id": 1, "data": base64.b64encode(DOCUMENT).decode()}
        self.pbx.routes["ums/2"] = {"id": 2, "data": "AAAA*"}
        self.pbx.routes["ums/4"] = {"id": 4, "data": ""}
        self.pbx.routes["ums/5"] = {"id": 5, "data": None}
        self.pbx.routes["ums/6"] = {"id": 6}
        inbox = self.folder / "inbox"
        inbox.mkdir()
        file = inbox / "message.wav"
        file.write_bytes(b"older")

        for id, name, result in [(2, file, "EBADMSG: Invalid answer"), (3, file, "404 Not Found"),
                                 (4, file, "EBADMSG: Empty download"), (1, inbox, "EIO: Cannot write the file"),
                                 (5, file, "ENTITY_NOT_FOUND"), (6, inbox / "new.wav", "ENTITY_NOT_FOUND")]:
            self.assertEqual(await self.console.result("readUmsMessage", id=id, outputFile=str(name)), result)
        self.assertEqual(file.read_bytes(), b"older")

        read = await self.console.call("readUmsMessage", id=1, outputFile=str(file))
        self.assertEqual(read["result"], 0)
        self.assertLess(len(str(read)), 1000)
        self.assertEqual((file.read_bytes(), file.stat().st_mode & 0o777), (DOCUMENT, 0o600))
        self.assertEqual(list(inbox.iterdir()), [file])

    async def test_the_end_of_the_input_lets_a_request_finish(self):
        id = self.console.start("getAddressBookEntries")
        self.console.process.stdin.close()
        await self.console.expect(id=id, result=0)
