#pragma once
// Test fixture: websocket servers of Python's standard library. One process serves plain
// websockets on 127.0.0.1 and 127.0.0.2, the same over TLS (the HTTPS test servers' certificate,
// which names 127.0.0.1 only), a CONNECT proxy on 127.0.0.3 and a log port on 127.0.0.1 that
// answers every connection with the lines recorded so far. Lines start with the request path, so
// that each test reads only its own.
//
// Paths: /badaccept, /noaccept, /caseaccept (a wrong, missing, re-cased accept value);
// /redirect301 (to 127.0.0.2 /echo), /loop (302 to itself), /redirect308, /downgrade (from TLS to
// plain); /split (the reply in two writes, a text frame "early" right behind it); /request (the
// upgrade request comes back as the first text message); hostile openings: /ok200 (a "200 OK"
// reply with the right accept value), /closeonopen (the connection closed without a reply),
// /halfreply (half a reply, then closed), /trickle (the reply one byte every 0.5 s). Any other
// path echoes data messages. Text messages "cmd:..." make the server send: fragments (three text
// fragments with a ping between), masked, rsv, op3, cont, bigping, badtext, badbinary, big:<n> (a
// binary message of n bytes), pingflood:<n> (n pings back to back), flood:<n>:<size> (n binary
// messages); silent stops answering closes; hangup closes the connection without answering the
// next close; drop closes the connection at once, without a close frame; resetsoon stops reading
// and resets the connection 0.5 s later. TLS clients' server names are logged as "SNI <name>"
// ("SNI None" without one).
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/testSupport/testProcess.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace avuservices::testing
{

inline const char* kWebSocketTestServerScript = R"PY(
import base64, hashlib, os, select, socket, socketserver, ssl, struct, sys, threading, time
GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
lines = []
lock = threading.Lock()
ports = {}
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
class Handler(socketserver.BaseRequestHandler):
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
            reply("301 Moved", ["Location: ws://127.0.0.2:%d/echo" % ports["ws2"], "Content-Length: 0"])
            return
        elif route == "/loop":
            reply("302 Found", ["Location: ws://127.0.0.1:%d/loop" % ports["ws1"], "Content-Length: 0"])
            return
        elif route == "/redirect308":
            reply("308 Permanent Redirect", ["Location: ws://127.0.0.2:%d/echo" % ports["ws2"], "Content-Length: 0"])
            return
        elif route == "/downgrade":
            reply("301 Moved", ["Location: ws://127.0.0.1:%d/echo" % ports["ws1"], "Content-Length: 0"])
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
        text = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n"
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
class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True
    def handle_error(self, request, address):
        pass
def serve(name, host, handler, tls=None):
    server = Server((host, 0), handler)
    server.tls = tls
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ports[name] = server.server_address[1]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
context.sni_callback = lambda sock, name, ctx: log("SNI " + str(name))
serve("ws1", "127.0.0.1", Handler)
serve("ws2", "127.0.0.2", Handler)
serve("wss1", "127.0.0.1", Handler, context)
serve("wss2", "127.0.0.2", Handler, context)
serve("proxy", "127.0.0.3", Proxy)
serve("log", "127.0.0.1", LogPort)
parent = os.getppid()
print(" ".join(str(ports[n]) for n in ("ws1", "ws2", "wss1", "wss2", "proxy", "log")), os.getpid(), flush=True)
while os.getppid() == parent:
    time.sleep(0.5)
)PY";

// The servers live for the whole test program; the certificates are the HTTPS test servers'.
class WebSocketTestServers
{
public:
    enum Port
    {
        Plain = 0,
        PlainSecond,
        Secure,
        SecureSecond,
        Proxy,
        Log,
        PortCount
    };

    static WebSocketTestServers& get()
    {
        static WebSocketTestServers servers;
        return servers;
    }

    bool ready() const { return m_ports[Log] > 0; }
    int port(Port which) const { return m_ports[which]; }
    const std::string& authorityFile() const { return m_authorityFile; }

private:
    WebSocketTestServers()
    {
        HttpTestServers& https = HttpTestServers::get();
        if (!https.ready())
            return;
        const std::string d = https.directory() + "/";
        m_authorityFile = https.authorityFile();
        std::ofstream(d + "websocket.py") << kWebSocketTestServerScript;
        if (!m_server.start({"python3", d + "websocket.py", d + "server.pem", d + "server.key"}) ||
            std::sscanf(m_server.firstLine().c_str(), "%d %d %d %d %d %d", &m_ports[0], &m_ports[1],
                        &m_ports[2], &m_ports[3], &m_ports[4], &m_ports[5]) != 6)
            m_ports[Log] = 0;
    }
    ~WebSocketTestServers() { m_server.stop(); }

    std::string m_authorityFile;
    TestServerProcess m_server;
    int m_ports[PortCount] = {};
};

} // namespace avuservices::testing
