#!/usr/bin/env python3
"""The test servers of the test programs, on loopback addresses (Python's standard library only).

    testServer.py [--certificate FILE --key FILE] [--https HOST]... [--http HOST]...
                  [--control] [--websocket]

Once every listener listens it prints one line, "<listener>=<port>" for each, separated by
spaces, and it runs until its standard input closes: the test program closes it to stop the
server, and it closes by itself when the test program dies.

Listeners:
  https:<host>, http:<host>  the HTTP routes below on that address, over TLS with the certificate
                             and key given, or plain
  control                    plain HTTP on 127.0.0.1 through which tests script the services fake:
                             POST /reset (forget every reply and record), POST /reply
                             {"method", "path", "replies": [...]}, GET (the records as JSON);
                             for the fake's websocket links, each answering the number of open
                             links: POST /ws/reset (end them all, no greeting), /ws/greeting
                             {"texts": [...]} (what each new link sends first), /ws/send
                             {"text"} (send on every open link), /ws/drop (end them without a
                             close frame), /ws/count
  ws1, ws2, wss1, wss2       websockets on 127.0.0.1 and 127.0.0.2, plain and over TLS
  proxy                      a CONNECT proxy on 127.0.0.3
  log                        on 127.0.0.1: answers every connection with the websocket lines
                             recorded so far

HTTP routes (the query is not part of a route, except under /fake):
  /echo             200, body "<method>|<user agent>|<request body>"
  /request          200, the request as JSON: method, path (with the query), type (Content-Type),
                    agent (User-Agent), extra (X-Extra), body; a missing header is null
  /status/<n>       status n, body "status <n>"
  /redirect302      302 to /echo
  /redirect?to=<u>  302 (or the query's status=<n>) to the address u, as given
  /bytes/<n>        n bytes, byte i = i % 251
  /nolength         200 "no length here" without a Content-Length, the connection closed after it
  /etag             200 "tagged" with the header ETag: "v1-abc"
  /hang?ms=<n>      200 "late" after n ms (1000 without ms)
  /stall            announces 10 bytes, sends 5, then stalls for 3 s
  /slow             10 bytes, one every 300 ms
  /short            announces 100 bytes, sends 50 and closes
  /huge             announces 100 GB and sends until the client goes away
  /announce/<n>     announces n bytes, sends 10, waits a second and closes
  /upload           200, body "<byte count>:<sum of the bytes>"
  /latin1header     200 with a header X-Note of 4000 bytes 0xE9 (no ASCII), body "ok"
  /ok/v2/profiles/sessions
                    200 for the body "{}" with "Authorization: Avu_v1 t=ticket", else 403
  /seen             the methods and paths received so far, one per line (not its own)
  /inflight?of=<t>  the most requests with the query "tag=<t>" that were in flight at once (a
                    request is in flight from its arrival until its reply starts)
  /fake/<path>      the services fake: the canned replies the control port set for the method
                    and <path> (with its query), in order, the last one for good; 404 without
                    one. Every request is recorded. A reply is {"status", "body", "headers",
                    "delayMs", "declaredLength", "fault", "stallSeconds"}; its fault is "stall"
                    (half the body, then silence), "cut" (half the body, then the connection
                    closes), "oversized" (the body repeated up to the declared length, until
                    the client goes) or "drop" (the request read, the connection closed without
                    a reply). A path ending in "/websocket" that asks for an upgrade
                    opens a websocket link instead, unless a canned reply for GET and the path
                    without its query refuses it: the link sends the greeting texts, then every
                    text the control port gives it, answers pings, and records the client's close
                    (method "WEBSOCKET", path "close", body the close code) and answers it.
                    Records carry "arrived" and "answered", numbers that order the arrivals and
                    the ends of the replies
  anything else     400 "unknown"

Websocket paths: /badaccept, /noaccept, /caseaccept (a wrong, missing, re-cased accept value);
/redirect301 (to ws2 /echo), /loop (302 to itself), /redirect308, /downgrade (from TLS to
plain); /split (the reply in two writes, a text frame "early" right behind it); /request (the
upgrade request comes back as the first text message); hostile openings: /ok200 (a "200 OK" reply
with the right accept value), /closeonopen (closed without a reply), /halfreply (half a reply,
then closed), /trickle (the reply one byte every 0.5 s). Any other path echoes data messages.
Text messages "cmd:..." make the server send: fragments (three text fragments with a ping
between), masked, rsv, op3, cont, bigping, badtext, badbinary, big:<n> (a binary message of n
bytes), pingflood:<n> (n pings back to back), flood:<n>:<size> (n binary messages); silent stops
answering closes; hangup closes the connection without answering the next close; drop closes the
connection at once, without a close frame; resetsoon stops reading and resets the connection
0.5 s later. Log lines start with the request path, so that each test reads only its own; TLS
clients' server names are logged as "SNI <name>" ("SNI None" without one).
"""
import argparse
import base64
import hashlib
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
from urllib.parse import parse_qs, urlparse

lock = threading.Lock()


class ThreadingHTTPServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, address):
        pass


class ThreadingTCPServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, address):
        pass


def start(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


# ---------------------------------------------------------------------------------------------
# HTTP routes

# Every request but /seen, as "<method> <path>".
seen = []
# Requests in flight, and the most at once, per "tag" query value: a test counts only its own
# requests, not those an earlier test abandoned.
inflight = {}
most_inflight = {}
# The services fake: (method, path) -> list of replies (the last one stays), and every request.
fake_replies = {}
fake_records = []
# Orders the fake's arrivals and finished replies: each record carries "arrived" and, once its
# reply has been written, "answered".
fake_events = [0]


def fake_event():
    with lock:
        fake_events[0] += 1
        return fake_events[0]


def fake_reply(method, path):
    with lock:
        queue = fake_replies.get((method, path))
        if not queue:
            return None
        return queue.pop(0) if len(queue) > 1 else queue[0]


# The fake's websocket links, each {"outbox": [texts to send], "drop", "closed"}, and the texts a
# new link sends first.
fake_links = []
fake_greeting = []


def fake_websocket_command(command, request):
    with lock:
        live = [link for link in fake_links if not link["closed"]]
        if command in ("/ws/reset", "/ws/drop"):
            for link in live:
                link["drop"] = True
        if command == "/ws/reset":
            del fake_links[:]
            del fake_greeting[:]
        elif command == "/ws/greeting":
            fake_greeting[:] = [text.encode("utf-8") for text in request.get("texts", [])]
        elif command == "/ws/send":
            for link in live:
                link["outbox"].append(request.get("text", "").encode("utf-8"))
        return str(len(live)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # A reply that starts ends the request's time in flight: once the client has the whole
    # reply it may send the next request while this thread is still winding down.
    def send_response(self, code, message=None):
        self.leave()
        super().send_response(code, message)

    def leave(self):
        if getattr(self, "counted", False):
            self.counted = False
            with lock:
                inflight[self.tag] -= 1

    def reply(self, status, data=b"", headers=(), length=None):
        """Sends the status, headers and data; `length` is the announced length (the data's own
        without it), False for none (the connection closes after the data)."""
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length is False:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.wfile.flush()

    def handle_any(self):
        self.tag = parse_qs(urlparse(self.path).query).get("tag", [""])[0]
        with lock:
            inflight[self.tag] = inflight.get(self.tag, 0) + 1
            most_inflight[self.tag] = max(most_inflight.get(self.tag, 0), inflight[self.tag])
        self.counted = True
        try:
            size = int(self.headers.get("Content-Length") or 0)
            data = self.rfile.read(size) if size else b""
            if self.path != "/seen":
                with lock:
                    seen.append(self.command + " " + self.path)
            self.route(data)
        finally:
            self.leave()

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any

    def route(self, data):
        url = urlparse(self.path)
        path = url.path
        query = parse_qs(url.query)
        if self.path.startswith("/fake/"):
            self.fake(self.path[5:], data)
        elif path == "/echo":
            agent = self.headers.get("User-Agent") or ""
            self.reply(200, (self.command + "|" + agent + "|").encode() + data)
        elif path == "/request":
            request = {"method": self.command, "path": self.path, "type": self.headers.get("Content-Type"),
                       "agent": self.headers.get("User-Agent"), "extra": self.headers.get("X-Extra"),
                       "body": data.decode("latin-1")}
            self.reply(200, json.dumps(request).encode())
        elif path.startswith("/status/"):
            self.reply(int(path[8:]), ("status " + path[8:]).encode())
        elif path == "/redirect302":
            self.reply(302, headers=[("Location", "/echo")])
        elif path == "/redirect":
            self.reply(int(query.get("status", ["302"])[0]), headers=[("Location", query.get("to", [""])[0])])
        elif path.startswith("/bytes/"):
            self.reply(200, bytes(i % 251 for i in range(int(path[7:]))))
        elif path == "/nolength":
            self.reply(200, b"no length here", length=False)
        elif path == "/etag":
            self.reply(200, b"tagged", [("ETag", '"v1-abc"')])
        elif path == "/hang":
            time.sleep(int(query.get("ms", ["1000"])[0]) / 1000.0)
            self.reply(200, b"late")
        elif path == "/stall":
            self.reply(200, b"12345", length=10)
            time.sleep(3)
            self.close_connection = True
        elif path == "/slow":
            self.reply(200, length=10)
            for i in range(10):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(0.3)
        elif path == "/short":
            self.reply(200, b"y" * 50, length=100)
            self.close_connection = True
        elif path == "/huge":
            self.reply(200, length=100 * 1000 ** 3)
            chunk = b"h" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        elif path.startswith("/announce/"):
            self.reply(200, b"a" * 10, length=int(path[10:]))
            time.sleep(1)
            self.close_connection = True
        elif path == "/upload":
            self.reply(200, ("%d:%d" % (len(data), sum(data))).encode())
        elif path == "/latin1header":
            self.reply(200, b"ok", [("X-Note", "\xe9" * 4000)])
        elif path == "/ok/v2/profiles/sessions":
            good = data == b"{}" and self.headers.get("Authorization") == "Avu_v1 t=ticket"
            self.reply(200 if good else 403)
        elif path == "/seen":
            with lock:
                text = "\n".join(seen)
            self.reply(200, text.encode())
        elif path == "/inflight":
            tag = query.get("of", [""])[0]
            with lock:
                most = most_inflight.get(tag, 0)
            self.reply(200, str(most).encode())
        else:
            self.reply(400, b"unknown")

    def fake(self, path, data):
        record = {"method": self.command, "path": path,
                  "headers": [[k, v] for k, v in self.headers.items()],
                  "body": data.decode("latin-1"), "arrived": fake_event(), "answered": 0}
        with lock:
            fake_records.append(record)
        upgrade = (self.headers.get("Upgrade") or "").lower() == "websocket"
        if upgrade and path.split("?")[0].endswith("/websocket"):
            self.fake_websocket(path)
            return
        try:
            self.fake_answer(path, record)
        finally:
            if not record["answered"]:
                record["answered"] = fake_event()

    def fake_answer(self, path, record):
        reply = fake_reply(self.command, path)
        if reply is None:
            self.reply(404, b'{"message":"no canned reply"}')
            return
        time.sleep(reply.get("delayMs", 0) / 1000.0)
        body = reply.get("body", "").encode("utf-8")
        fault = reply.get("fault", "")
        if fault == "drop":
            self.close_connection = True
            return
        declared = reply.get("declaredLength", len(body))
        self.send_response(reply.get("status", 200))
        for name, value in reply.get("headers", []):
            self.send_header(name, value)
        self.send_header("Content-Length", str(declared))
        self.end_headers()
        if fault == "stall":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            time.sleep(reply.get("stallSeconds", 5))
            self.close_connection = True
        elif fault == "cut":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif fault == "oversized":
            chunk = (body or b"x") * (65536 // max(1, len(body)) + 1)
            try:
                sent = 0
                while sent < declared:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                pass
            self.close_connection = True
        else:
            # Numbered before the last bytes go: the client cannot send its next request first.
            record["answered"] = fake_event()
            self.wfile.write(body[:declared])
            self.wfile.flush()

    def fake_websocket(self, path):
        self.close_connection = True
        reply = fake_reply("GET", path.split("?")[0])
        if reply is not None:
            self.reply(reply.get("status", 200), reply.get("body", "").encode("utf-8"),
                       [tuple(header) for header in reply.get("headers", [])])
            return
        key = (self.headers.get("Sec-WebSocket-Key") or "").encode()
        accept = base64.b64encode(hashlib.sha1(key + GUID).digest()).decode()
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", accept)
        self.end_headers()
        self.wfile.flush()
        sock = self.connection
        with lock:
            link = {"outbox": list(fake_greeting), "drop": False, "closed": False}
            fake_links.append(link)
        received = b""
        try:
            while True:
                with lock:
                    outgoing, link["outbox"], drop = link["outbox"], [], link["drop"]
                if drop:
                    return
                sock.settimeout(None)
                for text in outgoing:
                    sock.sendall(frame(0x81, text))
                sock.settimeout(0.02)
                try:
                    chunk = sock.recv(65536)
                    if not chunk:
                        return
                    received += chunk
                except (socket.timeout, ssl.SSLWantReadError):
                    continue
                while len(received) >= 2:
                    n, at = received[1] & 0x7F, 2
                    if n == 126:
                        n, at = int.from_bytes(received[2:4], "big"), 4
                    elif n == 127:
                        n, at = int.from_bytes(received[2:10], "big"), 10
                    masked = received[1] & 0x80
                    start = at + (4 if masked else 0)
                    if len(received) < start + n:
                        break
                    key = received[at:at + 4] if masked else b"\0\0\0\0"
                    payload = bytes(c ^ key[i % 4] for i, c in enumerate(received[start:start + n]))
                    opcode = received[0] & 0x0F
                    received = received[start + n:]
                    sock.settimeout(None)
                    if opcode == 8:
                        code = int.from_bytes(payload[:2], "big") if len(payload) >= 2 else 0
                        with lock:
                            fake_records.append({"method": "WEBSOCKET", "path": "close", "headers": [],
                                                 "body": str(code)})
                        sock.sendall(frame(0x88, payload[:2]))
                        return
                    if opcode == 9:
                        sock.sendall(frame(0x8A, payload))
        except OSError:
            pass
        finally:
            with lock:
                link["closed"] = True


class Control(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, data):
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        size = int(self.headers.get("Content-Length") or 0)
        request = json.loads(self.rfile.read(size) or b"{}")
        if self.path.startswith("/ws/"):
            self.answer(fake_websocket_command(self.path, request))
            return
        with lock:
            if self.path == "/reset":
                fake_replies.clear()
                del fake_records[:]
            elif self.path == "/reply":
                fake_replies[(request["method"], request["path"])] = list(request["replies"])
        self.answer(b"ok")

    def do_GET(self):
        with lock:
            data = json.dumps(fake_records).encode("utf-8")
        self.answer(data)


# ---------------------------------------------------------------------------------------------
# Websockets

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
lines = []
websocket_ports = {}


def log(text):
    with lock:
        lines.append(text)


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def recv_exact(sock, n, buf):
    while len(buf[0]) < n:
        chunk = sock.recv(65536)
        if not chunk:
            raise EOFError()
        buf[0] += chunk
    out, buf[0] = buf[0][:n], buf[0][n:]
    return out


def frame(b0, payload, masked=False):
    n = len(payload)
    mask = 0x80 if masked else 0
    if n <= 125:
        head = bytes([b0, mask | n])
    elif n <= 65535:
        head = bytes([b0, mask | 126]) + struct.pack(">H", n)
    else:
        head = bytes([b0, mask | 127]) + struct.pack(">Q", n)
    if masked:
        key = b"\x01\x02\x03\x04"
        payload = bytes(c ^ key[i % 4] for i, c in enumerate(payload))
        head += key
    return head + payload


class WebSocket(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        try:
            if self.server.tls:
                sock = self.server.tls.wrap_socket(sock, server_side=True)
            self.serve(sock)
        except Exception:
            pass

    def serve(self, sock):
        head, rest = read_head(sock)
        if head is None:
            return
        request_line = head.split("\r\n")[0]
        path = request_line.split(" ")[1]
        route = path.split("?")[0]
        log(path + " REQ " + request_line)
        headers = {}
        for line in head.split("\r\n")[1:]:
            log(path + " HDR " + line)
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        key = headers.get("sec-websocket-key", "").encode()
        accept = base64.b64encode(hashlib.sha1(key + GUID).digest()).decode()

        def reply(status, extra):
            sock.sendall(("HTTP/1.1 " + status + "\r\n" + "".join(h + "\r\n" for h in extra) + "\r\n").encode())

        if route == "/badaccept":
            accept = base64.b64encode(hashlib.sha1(b"other" + GUID).digest()).decode()
        elif route == "/noaccept":
            reply("101 Switching Protocols", ["Upgrade: websocket", "Connection: Upgrade"])
            return
        elif route == "/caseaccept":
            accept = accept.swapcase()
        elif route == "/redirect301":
            reply("301 Moved", ["Location: ws://127.0.0.2:%d/echo" % websocket_ports["ws2"], "Content-Length: 0"])
            return
        elif route == "/loop":
            reply("302 Found", ["Location: ws://127.0.0.1:%d/loop" % websocket_ports["ws1"], "Content-Length: 0"])
            return
        elif route == "/redirect308":
            reply("308 Permanent Redirect",
                  ["Location: ws://127.0.0.2:%d/echo" % websocket_ports["ws2"], "Content-Length: 0"])
            return
        elif route == "/downgrade":
            reply("301 Moved", ["Location: ws://127.0.0.1:%d/echo" % websocket_ports["ws1"], "Content-Length: 0"])
            return
        elif route == "/ok200":
            reply("200 OK", ["Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Accept: " + accept])
            self.frames(sock, path, [rest])
            return
        elif route == "/closeonopen":
            return
        elif route == "/halfreply":
            sock.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpg")
            return
        text = ("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " + accept + "\r\n\r\n")
        if route == "/split":
            sock.sendall(text[:30].encode())
            time.sleep(0.2)
            sock.sendall(text[30:].encode() + frame(0x81, b"early"))
        elif route == "/trickle":
            for c in text.encode():
                sock.sendall(bytes([c]))
                time.sleep(0.5)
        else:
            sock.sendall(text.encode())
        if route == "/request":
            sock.sendall(frame(0x81, head.encode("latin-1")))
        self.frames(sock, path, [rest])

    def frames(self, sock, path, buf):
        silent = False
        hangup = False
        while True:
            b0, b1 = recv_exact(sock, 2, buf)
            n = b1 & 0x7F
            size = 2
            if n == 126:
                n = struct.unpack(">H", recv_exact(sock, 2, buf))[0]
                size += 2
            elif n == 127:
                n = struct.unpack(">Q", recv_exact(sock, 8, buf))[0]
                size += 8
            masked = b1 & 0x80
            key = recv_exact(sock, 4, buf) if masked else b"\0\0\0\0"
            size += 4 if masked else 0
            payload = bytes(c ^ key[i % 4] for i, c in enumerate(recv_exact(sock, n, buf))) if n else b""
            op = b0 & 0x0F
            log("%s FRAME op=%d fin=%d masked=%d len=%d header=%d" % (path, op, b0 >> 7, 1 if masked else 0, n, size))
            if op == 8:
                code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else 0
                log("%s CLOSE code=%d reason=%s" % (path, code, payload[2:].decode("latin-1")))
                if hangup:
                    return
                if not silent:
                    sock.sendall(frame(0x88, payload[:2]))
                    return
                continue
            if op == 10:
                log("%s PONG body=%s" % (path, payload.decode("latin-1")))
                continue
            if op == 1 and payload.startswith(b"cmd:"):
                command = payload[4:].decode()
                if command == "fragments":
                    sock.sendall(frame(0x01, b"Hel") + frame(0x89, b"pb") + frame(0x00, b"lo ") + frame(0x80, b"world"))
                elif command == "masked":
                    sock.sendall(frame(0x81, b"x", True))
                elif command == "rsv":
                    sock.sendall(frame(0xC1, b"x"))
                elif command == "op3":
                    sock.sendall(frame(0x83, b"x"))
                elif command == "cont":
                    sock.sendall(frame(0x80, b"x"))
                elif command == "bigping":
                    sock.sendall(frame(0x89, b"p" * 126))
                elif command == "badtext":
                    sock.sendall(frame(0x81, b"\xc3\x28"))
                elif command == "badbinary":
                    sock.sendall(frame(0x82, b"\xc3\x28"))
                elif command.startswith("big:"):
                    sock.sendall(frame(0x82, b"b" * int(command[4:])))
                elif command.startswith("pingflood:"):
                    sock.sendall(frame(0x89, b"f") * int(command[10:]))
                elif command.startswith("flood:"):
                    count, size = command[6:].split(":")
                    sock.sendall(frame(0x82, b"q" * int(size)) * int(count))
                elif command == "silent":
                    silent = True
                elif command == "hangup":
                    hangup = True
                elif command == "drop":
                    log(path + " DROP")
                    return
                elif command == "resetsoon":
                    time.sleep(0.5)
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    sock.close()
                    log(path + " RESET")
                    return
                continue
            if op in (1, 2):
                sock.sendall(frame(0x80 | op, payload))


class Proxy(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            head, rest = read_head(self.request)
            if head is None:
                return
            for line in head.split("\r\n"):
                log("PROXY " + line)
            host, port = head.split("\r\n")[0].split(" ")[1].rsplit(":", 1)
            upstream = socket.create_connection((host, int(port)))
            self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            pair = [self.request, upstream]
            while True:
                ready, _, _ = select.select(pair, [], [])
                for s in ready:
                    data = s.recv(65536)
                    if not data:
                        return
                    (upstream if s is self.request else self.request).sendall(data)
        except Exception:
            pass


class LogPort(socketserver.BaseRequestHandler):
    def handle(self):
        with lock:
            text = "\n".join(lines) + "\n"
        self.request.sendall(text.encode("latin-1"))


def serve_websockets(context, ports):
    for name, host, handler, tls in (("ws1", "127.0.0.1", WebSocket, None), ("ws2", "127.0.0.2", WebSocket, None),
                                     ("wss1", "127.0.0.1", WebSocket, context),
                                     ("wss2", "127.0.0.2", WebSocket, context), ("proxy", "127.0.0.3", Proxy, None),
                                     ("log", "127.0.0.1", LogPort, None)):
        server = ThreadingTCPServer((host, 0), handler)
        server.tls = tls
        websocket_ports[name] = start(server)
        ports.append((name, websocket_ports[name]))


# ---------------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description="The test servers of the test programs.")
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--https", action="append", default=[])
    parser.add_argument("--http", action="append", default=[])
    parser.add_argument("--control", action="store_true")
    parser.add_argument("--websocket", action="store_true")
    options = parser.parse_args()
    if (options.https or options.websocket) and not (options.certificate and options.key):
        parser.error("TLS listeners need --certificate and --key")

    def context(log_names=False):
        made = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        made.load_cert_chain(options.certificate, options.key)
        if log_names:
            made.sni_callback = lambda sock, name, ctx: log("SNI " + str(name))
        return made

    ports = []
    for scheme, hosts in (("https", options.https), ("http", options.http)):
        for host in hosts:
            server = ThreadingHTTPServer((host, 0), Handler)
            if scheme == "https":
                server.socket = context().wrap_socket(server.socket, server_side=True)
            ports.append((scheme + ":" + host, start(server)))
    if options.control:
        ports.append(("control", start(ThreadingHTTPServer(("127.0.0.1", 0), Control))))
    if options.websocket:
        serve_websockets(context(log_names=True), ports)
    print(" ".join("%s=%d" % port for port in ports), flush=True)
    sys.stdin.buffer.read()
    os._exit(0)


if __name__ == "__main__":
    main()
