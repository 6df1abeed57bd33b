'use strict';
// Chats between users and their messages. A user sees the chats they belong to (managers and
// administrators see every chat) and the broadcast chat 1, where only administrators and
// managers write; the sender of a message is the signed-in user, whatever the client names.
// New chats and messages are delivered to the ChatAdded and ChatMessageAdded subscriptions of
// the users who may see them.

const { GraphQLError } = require('graphql');

const typeDefs = /* GraphQL */ `
  input ChatFilterInput { contain: String }
  input ChatMessageFilterInput { chatId: Int, senderId: Int, contain: String, type: [Int!], range: RangeInput }
  input CreateChatInput { titel: String! }
  input UpdateChatInput { id: Int!, titel: String, type: Int, status: Int }
  input CreateChatMessageInput { chatId: Int!, senderId: Int, type: Int, body: JSONObject }
  extend type Query {
    Chats(pagination: PaginationInput, filter: ChatFilterInput, orderby: SortInput): [Chat!]
    Chat(id: Int): Chat
    ChatMessages(pagination: PaginationInput, filter: ChatMessageFilterInput, orderby: SortInput): [ChatMessage!]
    ChatMessage(id: Int): ChatMessage
  }
  extend type Mutation {
    CreateChat(CreateChatInput: CreateChatInput!): Chat
    ChatUpdate(updateChatData: UpdateChatInput!): Chat
    ChatRemove(id: Int!): Chat
    CreateChatMessage(CreateChatMessageInput: CreateChatMessageInput!): ChatMessage
  }
`;

function init(store, seed) {
  const c = seed.chat || {};
  store.chats = (c.chats || []).map((r) => ({ ...r, members: [...(r.members || [])] }));
  store.chatMessages = (c.messages || []).map((r) => ({ ...r }));
}

function resolvers(store, control, helpers) {
  const { rows, page, topics } = helpers;
  const signedIn = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    const user = (store.users || []).find((u) => u.username === name);
    if (!user) throw new GraphQLError('Unauthorized', { extensions: { code: 'UNAUTHENTICATED' } });
    return user;
  };
  const seesAll = (user) => user.role === 'ADMIN' || user.role === 'MANAGER';
  const chatOut = ({ members, ...chat }) => chat;
  const memberChat = (user, id) => {
    const chat = rows.find(store.chats, id);
    if (!chat || !(seesAll(user) || id === 1 || chat.members.includes(user.id))) return null;
    return chat;
  };
  return {
    Chats: ({ pagination }, ctx) => {
      const user = signedIn(ctx);
      const mine = store.chats.filter((c) => seesAll(user) || c.members.includes(user.id));
      return page(mine.sort((a, b) => a.id - b.id), pagination, 200).map(chatOut);
    },
    Chat: ({ id }, ctx) => {
      const chat = memberChat(signedIn(ctx), id);
      return chat && chatOut(chat);
    },
    ChatMessages: ({ pagination, filter, orderby }, ctx) => {
      const user = signedIn(ctx);
      const f = filter || {};
      const kinds = f.type || [];
      const found = store.chatMessages.filter((m) => memberChat(user, m.chatId)
        && (!f.chatId || m.chatId === f.chatId) && (!f.senderId || m.senderId === f.senderId)
        && (kinds.length === 0 || kinds.includes(m.type)) && rows.inRange(m.createdAt, f.range));
      const dir = orderby && orderby.sortType === 'ASC' ? 1 : -1;
      found.sort((a, b) => dir * (Date.parse(a.createdAt) - Date.parse(b.createdAt) || a.id - b.id));
      return page(found, pagination, 200);
    },
    ChatMessage: ({ id }, ctx) => {
      const user = signedIn(ctx);
      const m = rows.find(store.chatMessages, id);
      return m && memberChat(user, m.chatId) ? m : null;
    },
    CreateChat: ({ CreateChatInput }, ctx) => {
      const user = signedIn(ctx);
      const chat = { id: store.newId(), titel: CreateChatInput.titel, type: 0, status: 0,
        createdAt: new Date().toISOString(), members: [user.id] };
      store.chats.push(chat);
      topics.ChatAdded.publish({ ChatAdded: chatOut(chat) });
      return chatOut(chat);
    },
    // A member changes or removes a chat; the others are told it does not exist.
    ChatUpdate: ({ updateChatData }, ctx) => {
      const { id, ...changes } = updateChatData;
      const chat = memberChat(signedIn(ctx), id);
      if (!chat) throw new GraphQLError(`chat ${id} not found`, { extensions: { code: 'NOT_FOUND' } });
      for (const [key, value] of Object.entries(changes)) if (value != null) chat[key] = value;
      return chatOut(chat);
    },
    ChatRemove: ({ id }, ctx) => {
      const chat = memberChat(signedIn(ctx), id);
      if (!chat) throw new GraphQLError(`chat ${id} not found`, { extensions: { code: 'NOT_FOUND' } });
      store.chats = store.chats.filter((c) => c !== chat);
      store.chatMessages = store.chatMessages.filter((m) => m.chatId !== id);
      return chatOut(chat);
    },
    CreateChatMessage: ({ CreateChatMessageInput }, ctx) => {
      const user = signedIn(ctx);
      const input = CreateChatMessageInput;
      if (!memberChat(user, input.chatId))
        throw new GraphQLError(`chat ${input.chatId} is not one of yours`, { extensions: { code: 'FORBIDDEN' } });
      const broadcast = input.chatId === 1 || input.type === 2 || input.type === 3;
      if (broadcast && !seesAll(user))
        throw new GraphQLError('only managers write to everyone', { extensions: { code: 'FORBIDDEN' } });
      const message = { id: store.newId(), chatId: input.chatId, senderId: user.id, type: input.type || 0,
        body: input.body || {}, createdAt: new Date().toISOString() };
      store.chatMessages.push(message);
      topics.ChatMessageAdded.publish({ ChatMessageAdded: message });
      return message;
    },
  };
}

// The live feeds tell each subscriber only what that user may see: a new chat its members and
// the managers, a message the users of its chat.
function wrap(root, helpers) {
  const { topics } = helpers;
  const store = wrap.store;
  const userOf = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    return (store.users || []).find((u) => u.username === name) || null;
  };
  const seesAll = (user) => user.role === 'ADMIN' || user.role === 'MANAGER';
  const sees = (user, chatId, chat) => {
    const c = chat || store.chats.find((x) => x.id === chatId);
    // Managers see every chat, also one published by a test's control message alone.
    return !!user && (seesAll(user) || (!!c && (chatId === 1 || c.members.includes(user.id))));
  };
  const only = (source, keep) => ({
    [Symbol.asyncIterator]() { return this; },
    async next() {
      for (;;) {
        const item = await source.next();
        if (item.done || keep(item.value)) return item;
      }
    },
    return() { return source.return(); },
  });
  root.ChatAdded = (args, ctx) => only(topics.ChatAdded.subscribe(),
    (v) => sees(userOf(ctx), v.ChatAdded.id));
  root.ChatMessageAdded = (args, ctx) => only(topics.ChatMessageAdded.subscribe(),
    (v) => sees(userOf(ctx), v.ChatMessageAdded.chatId));
}

// {"chatToken": "seller"} signs that sample user in and answers its token, for a second
// client of the tests.
function command(cmd, store) {
  if (!cmd.chatToken) return null;
  const user = (store.users || []).find((u) => u.username === cmd.chatToken);
  if (!user) return { ok: false, message: `no user ${cmd.chatToken}` };
  const token = `chat-${user.username}-${store.newId()}`;
  store.tokens.add(token);
  store.sessions.set(token, user.username);
  return { token };
}

module.exports = { typeDefs, init, command, resolvers: (store, control, helpers) => {
  wrap.store = store;
  return resolvers(store, control, helpers);
}, wrap };
